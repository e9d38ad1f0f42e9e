/*
 * Tests the banner model in two ways. The static layout helpers are called with plain sizes, and a
 * live model is then fed by an alert centre whose list the test sets directly. The path is
 * setActive on the centre, the model's rows, then the role data read back from each row. A fake
 * scheduler supplies the time, so collapsing happens only when the test advances it.
 */
#include "alerts/AlertBannerModel.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AlertCenter.h"
#include "cleanup/CacheManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeUserNotifications.h"
#include "../ui/kit2/FakeDelayScheduler.h"
#include "TestEnv.h"

#include <QAbstractItemModelTester>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrova;
using alerts::AlertBannerModel;
using alerts::ResourceAlert;

TEST(AlertBannerModel, LayoutRules) {
    struct Case {
        double width, height, cardWidth;
        int cards;
    };
    // A 300 wide window gives 268, which is 32 less. 250 would give 218 by that sum and is held at
    // 220, while 400 is held at 330. The second card needs a height of 412, one card remains even
    // at 10, and an infinite height gives -1 instead of a count.
    const Case cases[] = {
        {1100, 700, 330, 3}, {400, 411, 330, 1}, {400, 412, 330, 2}, {250, 100, 220, 1}, {300, 10, 268, 1},
        {NAN, INFINITY, 330, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(AlertBannerModel::cardWidthFor(c.width), c.cardWidth);
        EXPECT_EQ(AlertBannerModel::maxCardsFor(c.height), c.cards);
    }
    EXPECT_EQ(AlertBannerModel::overflowTextFor(0), "");
    EXPECT_EQ(AlertBannerModel::overflowTextFor(1), "1 more warning — snooze one above, or make the window taller.");
    EXPECT_EQ(AlertBannerModel::overflowTextFor(2), "2 more warnings — snooze one above, or make the window taller.");
}

TEST(AlertBannerModel, CardsFollowTheListInPlace) {
    FakeSchedulerScope clock;
    platform::ScopedPort<platform::UserNotifications> post{std::make_shared<platform::fake::FakeUserNotifications>()};
    core::UserDefaults defaults(test::tempRoot() + "/banner-defaults.json");
    core::SystemMonitor monitor;
    cleanup::CacheManager cache;
    aiusage::TokenLedger ledger(test::tempRoot() + "/banner-checkpoint.json");
    aiusage::UsageSourceStore sources(defaults);
    aiusage::ProviderUsageMonitor usage(sources);
    alerts::AlertCenter center(monitor, cache, ledger, usage);

    AlertBannerModel model;
    // Fatal mode aborts the test as soon as an insert, move or remove signal disagrees with the
    // model's rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setAvailableHeight(412); // two cards
    model.setAlerts(&center);
    const auto alert = [](const QString& id, const QString& title) {
        ResourceAlert a;
        a.id = id;
        a.title = title;
        a.severity = id.endsWith("critical") ? ResourceAlert::Severity::critical : ResourceAlert::Severity::warning;
        return a;
    };
    const auto shown = [&model] {
        QStringList ids;
        for (int i = 0; i < model.rowCount(); ++i)
            ids << model.data(model.index(i), AlertBannerModel::AlertIdRole).toString();
        return ids;
    };
    center.setActive({alert("cpu.warning", "a"), alert("swap.warning", "b"), alert("ai-spend-day", "c")});
    EXPECT_EQ(shown(), (QStringList{"cpu.warning", "swap.warning"}));
    EXPECT_EQ(model.overflowText(), "1 more warning — snooze one above, or make the window taller.");

    // The first card collapses by itself; moved, it keeps that state; changed, it keeps its row.
    clock.clock->advance(15);
    EXPECT_FALSE(model.data(model.index(0), AlertBannerModel::ExpandedRole).toBool());
    // cpu.warning moves from row 0 to row 1 with a new title, and the other two alerts leave. Two
    // alerts now fit two cards, so the overflow text empties.
    center.setActive({alert("disk.critical", "d"), alert("cpu.warning", "a2")});
    EXPECT_EQ(shown(), (QStringList{"disk.critical", "cpu.warning"}));
    EXPECT_FALSE(model.data(model.index(1), AlertBannerModel::ExpandedRole).toBool());
    EXPECT_EQ(model.data(model.index(1), AlertBannerModel::TitleRole).toString(), "a2");
    EXPECT_EQ(model.overflowText(), "");
    clock.clock->advance(3600);
    EXPECT_TRUE(model.data(model.index(0), AlertBannerModel::ExpandedRole).toBool()) << "critical stays open";

    // A card that left and came back is a new card, expanded again.
    center.setActive({alert("disk.critical", "d")});
    // One list without cpu.warning is enough to drop its state, so the 15 seconds start again from
    // its return.
    center.setActive({alert("disk.critical", "d"), alert("cpu.warning", "a")});
    EXPECT_TRUE(model.data(model.index(1), AlertBannerModel::ExpandedRole).toBool());
    clock.clock->advance(15);
    EXPECT_FALSE(model.data(model.index(1), AlertBannerModel::ExpandedRole).toBool());
}
