/*
 * Feeds hand-filled inputs to the function that builds the popover's stat rows and compares the
 * finished texts, fractions, captions and section names. The function returns a fresh list on each
 * call, so a test can change one input and call it again. Rows are addressed by position: CPU,
 * memory, disk and network hold 0 to 3, and the AI row, when there is one, takes index 4 and
 * pushes the sensors to 5. The last test checks the popover's fixed list of actions.
 */
#include "menubar/MenuBarStatsModel.h"
#include "menubar/PopoverStatRows.h"

#include "core/Formatters.h"

#include <gtest/gtest.h>

using namespace kestrova;
using menubar::StatRow;
using menubar::StatRowInputs;

namespace {

core::ProcessSample process(const char* name, double cpu, quint64 memory) {
    core::ProcessSample p;
    p.name = QString::fromUtf8(name);
    p.cpu = cpu;
    p.memoryBytes = memory;
    return p;
}

core::SensorReading sensor(const char* name, double value) {
    core::SensorReading r;
    r.name = QString::fromUtf8(name);
    r.value = value;
    return r;
}

// Reduces the rows to their titles, so that one comparison covers both which rows exist and their
// order.
QStringList titles(const QList<StatRow>& rows) {
    QStringList out;
    for (const StatRow& row : rows) out.append(row.title);
    return out;
}

} // namespace

TEST(PopoverStatRows, CpuMemoryAndDiskTexts) {
    StatRowInputs in;
    in.snapshot.totalCPU = 12.34;
    in.snapshot.userCPU = 8.0;
    in.snapshot.sysCPU = 4.34;
    in.snapshot.usedMemoryBytes = 4;
    in.snapshot.totalMemoryBytes = 8;
    in.snapshot.diskUsedBytes = 500;
    in.snapshot.diskTotalBytes = 500;
    in.snapshot.diskFreeBytes = 0;
    // The CPU caption draws on this list and the memory caption on processes. The latter starts
    // with its smallest entry, so the largest has to be searched for rather than taken from the
    // front.
    in.busiest = {process("worker", 105.26, 1)};
    in.processes = {process("small", 1, 10), process("first", 1, 90), process("second", 1, 90)};
    const QList<StatRow> rows = menubar::statRows(in);

    EXPECT_EQ(rows[0].value, "12.3%");
    EXPECT_EQ(rows[0].detail, QString::fromUtf8("8.0% user · 4.3% system"));
    // The fraction runs from 0 to 1 and keeps the full precision: 12.34% is 0.1234, while the text
    // shows 12.3%.
    EXPECT_DOUBLE_EQ(*rows[0].fraction, 0.1234);
    EXPECT_EQ(rows[0].caption, "Busiest: worker (105.3%)");
    EXPECT_EQ(rows[0].section, "cpu");

    EXPECT_EQ(rows[1].value, "50.0%");
    EXPECT_EQ(rows[1].caption, "Largest: first (" + core::formatMemoryBytes(90) + ")") << "the earlier of equals";

    EXPECT_EQ(rows[2].value, "100.0%");
    EXPECT_EQ(rows[2].detail, core::formatBytes(0) + " free of " + core::formatBytes(500));
    EXPECT_EQ(rows[2].caption, "Scan the cache cleaner to find reclaimable space");
    EXPECT_EQ(rows[2].section, "cache");
    // Free is what can still be written, not total − used (the reserve is neither).
    in.snapshot.diskUsedBytes = 300;
    in.snapshot.diskFreeBytes = 150;
    // 500 − 300 would be 200, but the row must show the 150 it was given as free.
    EXPECT_EQ(menubar::statRows(in)[2].detail, core::formatBytes(150) + " free of " + core::formatBytes(500));
    // Once a reclaimable amount is known, it replaces the hint to run a scan.
    in.cacheReclaimableBytes = 350;
    EXPECT_EQ(menubar::statRows(in)[2].caption, core::formatBytes(350) + " reclaimable in caches");
}

TEST(PopoverStatRows, ZeroSnapshotAndNoData) {
    const QList<StatRow> rows = menubar::statRows({});
    EXPECT_EQ(titles(rows), (QStringList{"CPU", "Memory", "Disk", "Network", "Sensors"})) << "no AI usage, no row";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].value, "0.0%");
        // The fraction is present and 0, so an empty gauge can be drawn. That differs from the
        // network row below, which has no fraction at all.
        EXPECT_EQ(rows[i].fraction, 0.0);
    }
    // Without processes there is nothing to call busiest or largest, so the caption is absent
    // rather than an empty text.
    EXPECT_FALSE(rows[0].caption);
    EXPECT_FALSE(rows[1].caption);
    EXPECT_FALSE(rows[3].caption);
    EXPECT_FALSE(rows[3].fraction) << "the network row draws a sparkline, not a gauge";
    EXPECT_EQ(rows[4].value, QString::fromUtf8("—"));
    EXPECT_EQ(rows[4].caption, "Temperature data unavailable");
    EXPECT_EQ(rows[4].detail, "No fan data available");
}

TEST(PopoverStatRows, AiSpendCaptions) {
    struct Case {
        qint64 allTimeTurns, recentTurns;
        bool snapshots;
        double providerTotal, week;
        const char* caption;
    };
    // Recent turns come first, with a singular for 1. With none, the caption falls back to the
    // week's cost. The last row has no turns at all, yet the provider snapshots alone are enough
    // to make the AI row appear.
    const Case cases[] = {
        {5, 1, false, 0, 0, "1 turn in the last 5 minutes"},
        {5, 2, false, 0, 0, "2 turns in the last 5 minutes"},
        {5, 0, false, 0, 0, "$0 over the last 7 days"},
        {0, 0, true, 0, 0, "$0 over the last 7 days"},
    };
    for (const Case& c : cases) {
        StatRowInputs in;
        in.allTimeTurns = c.allTimeTurns;
        in.recentTurns = c.recentTurns;
        in.hasProviderSnapshots = c.snapshots;
        in.providerTotalCost = c.providerTotal;
        in.weekCost = c.week;
        const QList<StatRow> rows = menubar::statRows(in);
        // Checked with ASSERT because the lines below index row 4, which would be the sensors row
        // if the AI row were missing.
        ASSERT_EQ(rows.size(), 6);
        EXPECT_EQ(rows[4].title, "AI Spend");
        EXPECT_EQ(rows[4].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(rows[4].section, "aiusage");
    }
    // A provider total above 0 with no recent turns selects the billed text instead of the weekly
    // one.
    StatRowInputs billed;
    billed.allTimeTurns = 1;
    billed.providerTotalCost = 12.5;
    EXPECT_EQ(menubar::aiSpendCaption(billed), core::formatMoney(12.5) + " billed by providers");
}

TEST(PopoverStatRows, NetworkAndSensors) {
    StatRowInputs in;
    in.networkProcessNames = {"firefox", "curl"};
    // The fan without a reading is left out of the text, and 1350.6 rounds to 1351.
    in.fanRPMs = {1200.0, 1350.6, std::nullopt};
    // B and C tie at 63.5, and the earlier one is named the hottest. In Fahrenheit that is 63.5 ×
    // 9 / 5 + 32 = 146.3.
    in.temperatures = {sensor("A", 41.0), sensor("B", 63.5), sensor("C", 63.5)};
    in.temperatureUnit = "F";
    const QList<StatRow> rows = menubar::statRows(in);
    EXPECT_EQ(rows[3].caption, "Busiest: firefox");
    EXPECT_TRUE(rows[3].value.startsWith(QString::fromUtf8("↓ ")));
    EXPECT_EQ(rows[4].detail, QString::fromUtf8("1200 rpm · 1351 rpm"));
    EXPECT_EQ(rows[4].caption, "Hottest sensor: B");
    EXPECT_EQ(rows[4].value, QString::fromUtf8("146.3°F"));
    in.temperatureUnit = "K"; // a stored text that names no unit reads as Celsius
    EXPECT_EQ(menubar::statRows(in)[4].value, QString::fromUtf8("63.5°C"));
}

TEST(PopoverActionRows, OrderTitlesAndRealKeyHints) {
    // Each row is flattened to title|shortcut|command, so two bars in a row mean an action without
    // a key hint. Comparing the whole list also fixes the order.
    QStringList seen;
    for (const QVariant& row : menubar::MenuBarStatsModel::actionRows()) {
        const QVariantMap m = row.toMap();
        seen.append(m.value("title").toString() + "|" + m.value("shortcut").toString() + "|" +
                    m.value("command").toString());
    }
    EXPECT_EQ(seen, (QStringList{"Open Kestrova|Ctrl+0|overview", "Tracer||tracer", "Floating Monitor|Ctrl+Alt+F|floating",
                                 "Startup Items||startup", "Settings||settings", "Quit Kestrova|Ctrl+Q|quit"}));
}
