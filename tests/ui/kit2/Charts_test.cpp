#include "QtPrinters.h"
#include "ui/CoreBarsModel.h"
#include "ui/NetworkThroughputChartModel.h"
#include "ui/SeriesPath.h"
#include "ui/TrendChartModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrova::ui;

TEST(NetworkThroughputChart, RangeAndCollectingNote) {
    const struct {
        QList<double> down, up;
        double top;
        bool collecting;
    } cases[] = {
        {{}, {}, 1, true},
        {{5}, {7}, 1.15 * 7, true},      // one value each is not yet a line
        {{0, 0}, {}, 1, false},           // zeros still span 0 to 1
        {{0.2, 0.5}, {0.1}, 1, false},
        {{10, 100}, {40, 20}, 115, false},
    };
    for (const auto& c : cases) {
        NetworkThroughputChartModel chart;
        chart.setDownloadValues(c.down);
        chart.setUploadValues(c.up);
        EXPECT_DOUBLE_EQ(chart.top(), c.top);
        EXPECT_EQ(chart.collecting(), c.collecting);
    }
    EXPECT_STREQ(NetworkThroughputChartModel::collectingText, "Collecting\u2026");
}

TEST(NetworkThroughputChart, PeakSitsBelowTheTop) {
    NetworkThroughputChartModel chart;
    chart.setWidth(100);
    chart.setHeight(115);
    chart.setDownloadValues({0, 100});
    chart.setDownloadMorph(1);
    EXPECT_EQ(chart.downloadPath(), "M 0.00 115.00 L 100.00 15.00");
}

TEST(TrendChart, PlotsOnTheFixedDomain) {
    TrendChartModel chart;
    chart.setWidth(10);
    chart.setHeight(100);
    chart.setMinValue(0);
    chart.setMaxValue(200);
    EXPECT_TRUE(chart.linePath().isEmpty());  // an empty series leaves only the rules
    chart.setValues({50, 200});
    chart.setMorph(1);
    EXPECT_EQ(chart.linePath(), "M 0.00 75.00 L 10.00 0.00");
    EXPECT_EQ(chart.areaPath(), "M 0.00 75.00 L 10.00 0.00 L 10.00 100.00 L 0.00 100.00 Z");
}

namespace {

QList<CoreBarsCluster> hybrid() {
    return {{"Performance", {0, 1, 2, 3}}, {"EFFICIENCY cores", {4, 5, 6, 7}}};
}

} // namespace

TEST(CoreBars, GroupsKeepOnlySampledCores) {
    const auto groups = coreBarsGroups({10, 20, 30, 40, 50}, hybrid(), 40);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].bars.size(), 4);
    ASSERT_EQ(groups[1].bars.size(), 1);
    EXPECT_EQ(groups[1].bars[0].core, 4);
    EXPECT_TRUE(groups[0].showName);

    // A cluster whose cores all lie beyond the sample disappears.
    EXPECT_EQ(coreBarsGroups({10, 20}, hybrid(), 40).size(), 1);
    EXPECT_TRUE(coreBarsGroups({}, hybrid(), 40).isEmpty());

    const auto single = coreBarsGroups({10, 20}, {{"Cores", {0, 1}}}, 40);
    ASSERT_EQ(single.size(), 1);
    EXPECT_FALSE(single[0].showName) << "one cluster is not named";
}

TEST(CoreBars, FillBandAndTexts) {
    const double nan = std::nan("");
    const auto groups = coreBarsGroups({0, 50, 80, 130, 95, nan, -4, 89.9}, hybrid(), 40);
    const auto& p = groups[0].bars;
    const auto& e = groups[1].bars;

    EXPECT_DOUBLE_EQ(p[0].fillHeight, 2);  // an idle core still shows
    EXPECT_DOUBLE_EQ(p[1].fillHeight, 20);
    EXPECT_DOUBLE_EQ(p[3].fillHeight, 40);  // loads are clamped to 100
    EXPECT_DOUBLE_EQ(e[1].fillHeight, 2);   // NaN counts as 0
    EXPECT_DOUBLE_EQ(e[2].fillHeight, 2);
    EXPECT_DOUBLE_EQ(e[3].fillHeight, 36); // 35.96 points: bars grow in whole pixels

    EXPECT_EQ(p[0].band, "performanceLight");
    EXPECT_EQ(p[1].band, "performanceBusy");
    EXPECT_EQ(p[2].band, "performancePinned");
    EXPECT_EQ(p[2].colorName, "red");
    EXPECT_EQ(e[0].band, "efficiencyPinned");  // "EFFICIENCY" in capitals still counts
    EXPECT_EQ(e[0].colorName, "yellow");
    EXPECT_EQ(e[3].band, "efficiencyNormal");
    EXPECT_EQ(e[3].colorName, "green");

    EXPECT_EQ(p[3].tooltip, "Core 3 (Performance): 100%");
    EXPECT_EQ(e[3].tooltip, "Core 7 (EFFICIENCY cores): 90%");
    EXPECT_EQ(e[3].accessibleName, "Core 7, EFFICIENCY cores");
    EXPECT_EQ(e[3].accessibleValue, "89.9%");
    EXPECT_EQ(e[1].accessibleValue, "0.0%");
}

TEST(CoreBars, BandLimitsAreStrict) {
    EXPECT_EQ(coreLoadBandName(true, 89.9), "efficiencyNormal");
    EXPECT_EQ(coreLoadBandName(true, 90), "efficiencyPinned");
    EXPECT_EQ(coreLoadBandName(false, 49.99), "performanceLight");
    EXPECT_EQ(coreLoadBandName(false, 79.99), "performanceBusy");
    EXPECT_FALSE(isEfficiencyCluster("Cores"));
}

TEST(SeriesPath, CurvesHaveFlatTangentsAtEverySample) {
    const auto path = SeriesPath::line({{0, 10}, {10, 0}}, SeriesCurve::horizontalTangents);
    ASSERT_EQ(path.elements().size(), 2);
    const auto& c = path.elements()[1];
    EXPECT_EQ(c.kind, SeriesPath::Element::cubic);
    EXPECT_EQ(c.c1, QPointF(5, 10));
    EXPECT_EQ(c.c2, QPointF(5, 0));
    EXPECT_EQ(path.svg(), "M 0.00 10.00 C 5.00 10.00 5.00 0.00 10.00 0.00");
}

// The path text rounds each number to two places from its exact value, as Qt's own formatting does,
// signs and near-halves included. (A number exactly halfway, such as 0.125, goes to the even hundredth
// where Qt would round it up: a hundredth of a pixel.)
TEST(SeriesPath, NumbersAreWrittenAsQtWritesThem) {
    for (const double v : {0.005, 0.015, 2.675, -0.004, -0.006, 612.999, 86.0 / 3, -1e-9, 1234567.895, 1e9 / 7}) {
        const auto text = SeriesPath::horizontal(v, 0, v).svg();
        const QString n = QString::number(v, 'f', 2);
        EXPECT_EQ(text, QStringLiteral("M 0.00 %1 L %1 %1").arg(n)) << v;
    }
}

TEST(TrendChart, NewValuesMorphFromTheLineOnScreen) {
    TrendChartModel chart;
    chart.setWidth(10);
    chart.setHeight(100);
    chart.setStill(true);
    chart.setValues({0, 0});
    chart.setStill(false);
    int started = 0;
    QObject::connect(&chart, &TrendChartModel::morphStarted, [&] { ++started; });
    chart.setValues({100, 100});
    EXPECT_EQ(started, 1);
    chart.setMorph(0.5);
    EXPECT_EQ(chart.linePath(), "M 0.00 50.00 L 10.00 50.00");
    // A change mid-way starts from where the line is, not from the old list.
    chart.setValues({0, 100});
    EXPECT_EQ(chart.linePath(), "M 0.00 50.00 L 10.00 50.00");
    chart.setMorph(1);
    EXPECT_EQ(chart.linePath(), "M 0.00 100.00 L 10.00 0.00");
}

// A pass reaches only the bars whose figures moved, and each with the roles that read differently.
TEST(CoreBarRows, APassReportsOnlyTheBarsAndRolesThatMoved) {
    kestrova::ui::CoreBarRows rows;
    rows.setCluster("Cores");
    rows.setCores({0, 1, 2});
    rows.setHeight(40);
    rows.setUsagesList({10.0, 20.0, 30.0});
    ASSERT_EQ(rows.rowCount(), 3);
    QList<std::pair<int, QList<int>>> changes;
    QObject::connect(&rows, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                         changes.append({from.row(), roles});
                     });
    // Core 1 rises within its band; core 2 moves by less than its texts and its pixel show.
    rows.setUsagesList({10.0, 25.0, 30.001});
    using R = kestrova::ui::CoreBarRows;
    EXPECT_EQ(changes, (QList<std::pair<int, QList<int>>>{
                           {1, {R::FillHeightRole, R::TooltipRole, R::AccessibleValueRole}}}));
    EXPECT_DOUBLE_EQ(rows.data(rows.index(1), R::FillHeightRole).toDouble(), 10);
}
