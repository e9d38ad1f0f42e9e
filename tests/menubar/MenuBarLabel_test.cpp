/*
 * Checks the label's static text functions against a table of figures, then follows a live label
 * as the alert centre raises and clears an alert. In the second test the path is: the test edits a
 * local snapshot, tick() evaluates it, and the label answers with its changed signal, symbol and
 * spoken text. The alert centre reads that snapshot through an injected lambda, so the test
 * decides what an evaluation sees.
 */
#include "menubar/MenuBarLabel.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AlertCenter.h"
#include "cleanup/CacheManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeUserNotifications.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using kestrova::menubar::MenuBarLabel;

namespace {

// One table row: two percentages and an alert count go in, three texts are expected out. The
// strings are UTF-8 bytes because of the middle dot, which is why the loop converts them with
// fromUtf8.
struct Figures {
    double cpu;
    double memory;
    qsizetype alerts;
    const char* text;
    const char* symbol;
    const char* spoken;
};

} // namespace

TEST(MenuBarLabel, TextSymbolAndSpokenValue) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Percentages are cut, not rounded: 99.9 reads 99% and 45.99 reads 45%. The counts 1 and 3
    // cover the singular and plural of "alert".
    const Figures cases[] = {
        {0, 0, 0, "0% · 0%", "gauge", "CPU 0%, memory 0%"},
        {99.9, 45.99, 0, "99% · 45%", "gauge", "CPU 99%, memory 45%"},
        {100, 100, 1, "100% · 100%", "exclamationmark.triangle.fill", "1 alert, CPU 100%, memory 100%"},
        {12.3, 48.7, 3, "12% · 48%", "exclamationmark.triangle.fill", "3 alerts, CPU 12%, memory 48%"},
        // Figures the monitor never publishes read 0 rather than an undefined conversion.
        {nan, inf, 0, "0% · 0%", "gauge", "CPU 0%, memory 0%"},
        {1e300, -1e300, 0, "0% · 0%", "gauge", "CPU 0%, memory 0%"},
    };
    for (const Figures& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MenuBarLabel::textFor(c.cpu, c.memory), QString::fromUtf8(c.text));
        EXPECT_EQ(MenuBarLabel::symbolFor(c.alerts), QString::fromUtf8(c.symbol));
        EXPECT_EQ(MenuBarLabel::accessibilityTextFor(c.cpu, c.memory, c.alerts), QString::fromUtf8(c.spoken));
    }
    // A total of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(MenuBarLabel::memoryPercent(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(MenuBarLabel::memoryPercent(1, 4), 25.0);
}

TEST(MenuBarLabel, FollowsTheAlertsAndSaysNothingWhenNothingChanged) {
    kestrova::core::UserDefaults defaults(kestrova::test::tempRoot() + "/label-defaults.json");
    kestrova::core::SystemMonitor monitor;
    kestrova::cleanup::CacheManager cache;
    kestrova::aiusage::TokenLedger ledger(kestrova::test::tempRoot() + "/label-checkpoint.json");
    kestrova::aiusage::UsageSourceStore sources(defaults);
    kestrova::aiusage::ProviderUsageMonitor usage(sources);
    // Declared before the alert centre, so it is in place when the centre is built and goes away
    // after it.
    kestrova::platform::ScopedPort<kestrova::platform::UserNotifications> posted{
        std::make_shared<kestrova::platform::fake::FakeUserNotifications>()};
    kestrova::alerts::AlertCenter alerts(monitor, cache, ledger, usage);
    alerts.setDefaults(&defaults);
    kestrova::core::ResourceSnapshot snapshot;
    // Captured by reference: later edits to snapshot reach the next tick() without setting the
    // input again.
    alerts.inputs().snapshot = [&snapshot] { return snapshot; };
    alerts.inputs().swapOutRate = [] { return 0.0; };

    MenuBarLabel label(&monitor, &alerts);
    QSignalSpy changed(&label, &MenuBarLabel::changed);
    EXPECT_EQ(label.symbol(), "gauge");
    EXPECT_EQ(label.accessibilityText(), "CPU 0%, memory 0%");

    emit monitor.snapshotChanged(); // the same figures again
    EXPECT_EQ(changed.count(), 0);

    // An evaluation that raises an alert (7 GiB in swap) turns the symbol into the warning.
    snapshot.swapUsedBytes = 7ull << 30;
    alerts.tick();
    // One evaluation gives one signal, although both the symbol and the spoken text changed.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(label.symbol(), "exclamationmark.triangle.fill");
    EXPECT_EQ(label.accessibilityText(), "1 alert, CPU 0%, memory 0%");

    snapshot.swapUsedBytes = 0;
    // With swap back at 0 the alert is gone after a single tick, and the label signals that change
    // too.
    alerts.tick();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(label.symbol(), "gauge");
}
