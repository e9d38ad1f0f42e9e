#include "overview/CPUActivityFigures.h"
#include "overview/CoreCellsModel.h"
#include "overview/CoresFigures.h"

#include "CoreFixtures.h"
#include "QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace kestrova::overview;
using coreFixtures::cluster;
using coreFixtures::core;
using kestrova::core::CoreSample;
using kestrova::core::CPUTopology;

TEST(CPUActivityFigures, LoadTintAndBusyThresholds) {
    EXPECT_EQ(cpuActivity::loadTintName(59.9), "cpuTint");
    EXPECT_EQ(cpuActivity::loadTintName(60), "yellow");
    EXPECT_EQ(cpuActivity::loadTintName(84.9), "yellow");
    EXPECT_EQ(cpuActivity::loadTintName(85), "red");
    EXPECT_EQ(cpuActivity::loadTintName(std::nan("")), "red");
    // 20 counts, 19.9 does not; an overfull core counts once.
    EXPECT_EQ(cpuActivity::busyCores({core(0, 10, 10), core(1, 19.9), core(2, 90, 30, 5)}), 2);
    CPUTopology topology;
    topology.logicalCores = 8;
    EXPECT_EQ(cpuActivity::coreCount({}, topology), 8);
    EXPECT_EQ(cpuActivity::peak({}), 0);
}

TEST(CPUActivityFigures, CoreCells) {
    const auto perf = cluster("Performance", 4);
    const auto eff = cluster("Efficiency", 4);
    struct Case {
        std::optional<CoreSample> sample;
        double barHeight, outline;
        QString tint;
    } cases[] = {
        {core(0, 1), 2, 0.15 + 0.55 * 0.01, "blue"},    // a busy core shows at least 2 points
        {core(0, 0), 0, 0.15, "blue"},                  // idle: no bar, faint outline
        {std::nullopt, 0, 0.15, "blue"},
        {core(0, 80, 30), 92, 0.7, "red"},              // over 100: full bar
        {core(0, 50), 46, 0.15 + 0.55 * 0.5, "orange"},
    };
    for (const auto& c : cases) {
        const auto cell = cpuActivity::coreCell(c.sample, 3, perf, 92);
        EXPECT_DOUBLE_EQ(cell.barHeight, c.barHeight);
        EXPECT_DOUBLE_EQ(cell.outlineOpacity, c.outline);
        EXPECT_EQ(cell.tintName, c.tint);
    }
    EXPECT_EQ(cpuActivity::coreCell(core(0, 95), 0, eff, 92).tintName, "yellow");
    EXPECT_EQ(cpuActivity::coreCell(std::nullopt, 5, perf, 92).tooltip(),
              "Core 5 (Performance) — waiting for the first sample");
    EXPECT_EQ(cpuActivity::coreCell(core(5, 80, 30, 1), 5, perf, 92).tooltip(),
              "Core 5 (Performance) — 100.0% busy: 80.0% user, 30.0% system, 1.0% nice");
}

TEST(CPUActivityFigures, ClusterCaptionsOnlyWithSeveralClusters) {
    CPUTopology one;
    one.clusters = {cluster("Cores", 4)};
    EXPECT_EQ(cpuActivity::clusterCaption(one, one.clusters[0]), "");
    CPUTopology two;
    two.clusters = {cluster("Efficiency", 4), cluster("Performance", 4)};
    EXPECT_EQ(cpuActivity::clusterCaption(two, two.clusters[0]), "E");
    EXPECT_EQ(cpuActivity::clusterCaption(two, two.clusters[1]), "P");
    // Linux places tasks by load and core capacity, not by priority: the text must not say otherwise.
    EXPECT_TRUE(cores::explanation(two).contains("Priority does not choose the core"));
    EXPECT_FALSE(cores::explanation(two).contains("background"));
    EXPECT_TRUE(cores::explanation(one).startsWith("This computer reports a single homogeneous core cluster"));
}

// A pass that moves one core tells the view that core's changed figures and nothing else; a pass that
// moves none tells it nothing.
TEST(CPUActivityFigures, CoreCellsReportOnlyTheRolesThatChanged) {
    const auto perf = cluster("Performance", 3);
    const auto pass = [&](double load1) {
        return QList{cpuActivity::coreCell(core(0, 10), 0, perf, 92), cpuActivity::coreCell(core(1, load1), 1, perf, 92),
                     cpuActivity::coreCell(core(2, 0), 2, perf, 92)};
    };
    CoreCellsModel model;
    model.setCells(pass(30));
    ASSERT_EQ(model.rowCount(), 3);
    QList<std::pair<int, QList<int>>> changes;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                         EXPECT_EQ(from, to);
                         changes.append({from.row(), roles});
                     });
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setCells(pass(30));
    EXPECT_TRUE(changes.isEmpty());
    // 30 % to 40 %: same band, so the tint stays; the bar, the outline and the tooltip move.
    model.setCells(pass(40));
    using R = CoreCellsModel;
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].first, 1);
    EXPECT_EQ(changes[0].second, (QList<int>{R::FillHeightRole, R::OutlineOpacityRole, R::TooltipRole}));
    EXPECT_DOUBLE_EQ(model.data(model.index(1), R::FillHeightRole).toDouble(), 92 * 0.4);
    EXPECT_EQ(model.data(model.index(1), R::TooltipRole).toString(),
              "Core 1 (Performance) — 40.0% busy: 40.0% user, 0.0% system, 0.0% nice");
    changes.clear();
    // Less than the tenth the tooltip shows and than a level of the outline's fade: only the bar moves.
    model.setCells(pass(40.04));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].second, (QList<int>{R::FillHeightRole}));
    changes.clear();
    // Steps each under a level keep the fade shown (0.15 + 0.55 × 0.4) until together they make one.
    const auto outline = [&] { return model.data(model.index(1), R::OutlineOpacityRole).toDouble(); };
    for (const double load : {40.3, 40.6}) {
        model.setCells(pass(load));
        ASSERT_EQ(changes.size(), 1);
        EXPECT_FALSE(changes[0].second.contains(R::OutlineOpacityRole)) << load;
        EXPECT_DOUBLE_EQ(outline(), 0.15 + 0.55 * 0.4) << load;
        changes.clear();
    }
    model.setCells(pass(40.8));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0].second.contains(R::OutlineOpacityRole));
    EXPECT_DOUBLE_EQ(outline(), 0.15 + 0.55 * 0.408);
    changes.clear();
    // Into the busy band: the tint changes too.
    model.setCells(pass(70));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0].second.contains(R::TintNameRole));
    EXPECT_EQ(model.data(model.index(1), R::TintNameRole).toString(), "orange");
    EXPECT_EQ(resets.count(), 0);
    // Another number of cores is a new list.
    model.setCells(pass(70).mid(0, 2));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
}
