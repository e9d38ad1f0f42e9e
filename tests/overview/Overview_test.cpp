/*
 * Checks how the overview page turns process and system figures into cards, memory segments, list
 * rows, quit requests and chart captions, and when its views are told of a change. The earlier
 * tests mostly call static builders with hand-made input. Those near the end attach a
 * SystemMonitor to an OverviewModel: the monitor's signals reach the model, which gathers them and
 * announces the result once posted events are delivered, so the tests call sendPostedEvents before
 * they count. Settings, monitor and process manager are declared ahead of the model that is given
 * them, so they outlive it.
 */
#include "core/Formatters.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "overview/MemoryCardModel.h"
#include "overview/OverviewModel.h"
#include "overview/ResourceCardModel.h"
#include "overview/TopAppsListModel.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;
using overview::MemorySegment;
using overview::OverviewModel;
using overview::ResourceCardModel;
using overview::TopAppsRow;

namespace {

// Builds one usage entry whose name is its id. The process count is independent of the pid list,
// so a test can ask for "3 processes" without naming any.
core::AppUsage app(const QString& id, double cpu, quint64 memory, qint64 processes = 1, QList<qint32> pids = {},
                   QList<quint64> startTimes = {}) {
    core::AppUsage a;
    a.id = id;
    a.name = id;
    a.cpu = cpu;
    a.memoryBytes = memory;
    a.processCount = processes;
    a.pids = pids;
    // pids and startTimes are parallel lists matched by index; without given times, one zero per
    // pid keeps their lengths equal.
    a.startTimes = startTimes.isEmpty() ? QList<quint64>(pids.size(), 0) : startTimes;
    return a;
}

constexpr quint64 GiB = quint64(1) << 30;

} // namespace

// The fields are set one after another and none is cleared, so each later step proves that the
// newly set field outranks those before it: percent, then bytes, then ready text.
TEST(ResourceCard, ValueTextPrefersReadyTextThenBytesThenPercent) {
    ResourceCardModel card;
    card.value = 40;
    card.total = 100;
    EXPECT_EQ(card.shownValueText(), "40.0%");
    card.value = 23.44;
    EXPECT_EQ(card.shownValueText(), "23.4%");
    card.byteValue = 1'500'000'000;
    EXPECT_EQ(card.shownValueText(), core::formatBytes(1'500'000'000));
    card.valueText = "80% · 1:35 left";
    EXPECT_EQ(card.shownValueText(), "80% · 1:35 left");
    EXPECT_EQ(card.accessibilityValue(), "80% · 1:35 left");
    card.status = "Charging";
    // The status joins the spoken value after a comma, while the shown text stays without it.
    EXPECT_EQ(card.accessibilityValue(), "80% · 1:35 left, Charging");
}

TEST(ResourceCard, ColourFollowsFixedThresholdsOnlyWithRedlineAndTotal) {
    struct Case {
        double value, total;
        std::optional<double> redline;
        const char* colour;
        double fraction;
    };
    // The lower bounds are inclusive: 60 of 100 is already yellow and 85 already red, with 59.9
    // and 84.9 just under them. A value of 150 fills the gauge to 1.0 and no further, and 95 stays
    // plain when no redline is set.
    const Case cases[] = {
        {59.9, 100, 0.85, "primary", 0.599}, {60, 100, 0.85, "yellow", 0.6}, {84.9, 100, 0.85, "yellow", 0.849},
        {85, 100, 0.85, "red", 0.85},        {150, 100, 0.85, "red", 1.0},   {95, 100, std::nullopt, "primary", 0.95},
        // Without a total the gauge is empty and the value plain, whatever the value.
        {50, 0, 0.85, "primary", 0.0},       {50, -1, 0.85, "primary", 0.0},
        // The redline's own value does not move the thresholds.
        {70, 100, 0.5, "yellow", 0.7},
    };
    for (const auto& c : cases) {
        ResourceCardModel card;
        card.value = c.value;
        card.total = c.total;
        card.redline = c.redline;
        EXPECT_EQ(card.valueColor(), c.colour) << c.value << "/" << c.total;
        EXPECT_DOUBLE_EQ(card.fillFraction(), c.fraction) << c.value << "/" << c.total;
    }
}

TEST(MemorySegments, EightGiBExampleKeepsSixAppsAndGathersTheRest) {
    QList<core::AppUsage> apps;
    for (int i = 0; i < 7; ++i) apps << app(QStringLiteral("app%1").arg(i), 0, GiB);
    for (int i = 0; i < 30; ++i) apps << app(QStringLiteral("small%1").arg(i), 0, 10'000'000);
    std::reverse(apps.begin(), apps.end()); // the builder sorts by itself

    // Six is the cap on named segments. The seventh 1 GiB app therefore joins the thirty small
    // ones, which is why the last segment holds 1 GiB plus 30 × 10,000,000 bytes.
    const auto segments = MemorySegment::segments(apps, 8 * GiB, 6);
    ASSERT_EQ(segments.size(), 7);
    const QStringList colours{"purple", "blue", "teal", "green", "orange", "pink"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(segments[i].color, colours[i]);
        EXPECT_EQ(segments[i].bytes, GiB);
    }
    // Equal sizes keep their input order: after the reverse, app6 comes first.
    EXPECT_EQ(segments[0].id, "app6");
    EXPECT_EQ(segments[6].id, "…other");
    EXPECT_EQ(segments[6].name, "Other processes");
    EXPECT_EQ(segments[6].color, "gray");
    EXPECT_EQ(segments[6].bytes, GiB + 30 * 10'000'000ull);
}

TEST(MemorySegments, ThresholdDropsSmallAppsAndSmallRemainders) {
    // 0.5% of 8,589,934,592 bytes is 42,949,672.96, cut to a whole number of bytes. The two small
    // apps add up to 42,949,671 + 1, exactly that figure, so the comparison has to include
    // equality.
    const quint64 total = 8 * GiB; // threshold 42,949,672
    const auto segments =
        MemorySegment::segments({app("big", 0, GiB), app("tiny", 0, 42'949'671), app("dust", 0, 1)}, total, 6);
    // "tiny" is within the first six but below 0.5 %, so it and everything after it is "other";
    // together they miss the threshold by nothing: 42,949,672 reaches it.
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[1].id, "…other");
    EXPECT_EQ(segments[1].bytes, 42'949'672u);

    // The remainder is a single byte, below the threshold, so it gets no segment and the bar shows
    // the big app alone.
    const auto noRest = MemorySegment::segments({app("big", 0, GiB), app("dust", 0, 1)}, total, 6);
    ASSERT_EQ(noRest.size(), 1);
    // A zero total leaves nothing to measure shares against, so the result is empty even though an
    // app has memory.
    EXPECT_TRUE(MemorySegment::segments({app("big", 0, GiB)}, 0, 6).isEmpty());
}

TEST(MemoryCard, StatusLineOrderPressureChipAndShares) {
    using overview::MemoryCard::statusLine;
    using Kind = overview::MemoryCard::StatusLine::Kind;
    const MemorySegment seg{"a", "Editor", GiB, "purple"};
    const quint64 total = 8 * GiB;
    // The hovered segment wins over a freed amount, and a freed amount wins over the used memory;
    // the calls below take these away in turn.
    EXPECT_EQ(statusLine(seg, 600'000'000, 3 * GiB, total).kind, Kind::segment);
    // The share is 1 GiB of 8 GiB, hence 12.5%.
    EXPECT_EQ(statusLine(seg, std::nullopt, 3 * GiB, total).detail, core::formatMemoryBytes(GiB) + " · 12.5%");
    const auto freed = statusLine(std::nullopt, 600'000'000, 3 * GiB, total);
    EXPECT_EQ(freed.kind, Kind::freed);
    EXPECT_EQ(freed.text, "Freed 600 MB");
    // A run that freed nothing shows the used memory again.
    EXPECT_EQ(statusLine(std::nullopt, 0, 3 * GiB, total).text, core::formatBytes(3 * GiB));
    EXPECT_EQ(statusLine(std::nullopt, std::nullopt, 3 * GiB, total).kind, Kind::used);

    EXPECT_EQ(overview::MemoryCard::shareText(GiB, 0), "—");
    // One byte of 8 GiB would be invisible, so widths have a floor of 2 points. A zero total gives
    // the same floor instead of dividing by zero.
    EXPECT_DOUBLE_EQ(overview::MemoryCard::segmentWidth(300, 1, total), 2.0);
    EXPECT_DOUBLE_EQ(overview::MemoryCard::segmentWidth(300, GiB, 0), 2.0);
    // Segments start where the ones before them end, a point apart, the 2-point sliver included.
    const QList<MemorySegment> bar{{"a", "A", GiB, "purple"}, {"b", "B", 1, "blue"}, {"c", "C", GiB, "teal"}};
    // 1 GiB of 8 GiB is 37.5 of 300 points. With the 1-point gap b starts at 38.5, c at 38.5 + 2 +
    // 1 = 41.5, and an index past the end gives 41.5 + 37.5 + 1 = 80, as if one more segment
    // followed.
    const std::pair<qsizetype, double> offsets[] = {{0, 0}, {1, 38.5}, {2, 41.5}, {9, 80}};
    for (const auto& [index, x] : offsets)
        EXPECT_DOUBLE_EQ(overview::MemoryCard::segmentOffset(300, bar, index, total), x) << index;
    const std::pair<qint64, QString> levels[] = {{0, "Normal"}, {1, "Normal"}, {2, "Warning"}, {3, "Warning"}, {4, "Critical"}};
    for (const auto& [level, text] : levels) EXPECT_EQ(overview::MemoryCard::pressureChip(level).first, text) << level;
}

TEST(MemoryCard, LateLeaveOfOneSegmentKeepsAnothersHover) {
    OverviewModel model;
    model.setHoveredSegmentID("a");
    model.setHoveredSegmentID("b"); // the pointer entered b before a's leave arrived
    // A leave names the segment it comes from and is ignored unless that one is still hovered.
    // Clearing without this check would drop b's highlight while the pointer is on it.
    model.leaveSegment("a");
    EXPECT_EQ(model.hoveredSegmentID(), "b");
    model.leaveSegment("b");
    // An empty id means that no segment is hovered.
    EXPECT_EQ(model.hoveredSegmentID(), "");
}

TEST(OverviewGrid, BatteryCardTable) {
    struct Case {
        int percent;
        bool charging, plugged;
        const char *tint, *symbol, *status;
    };
    // Charging is decided before plugged in, so the first row shows the bolt although both flags
    // are set. On battery, the tint changes between 19 and 20 percent and the symbol at 20 and 60,
    // which is why the rows sit on either side of those limits.
    const Case cases[] = {
        {50, true, true, "green", "battery.100percent.bolt", "Charging"},
        {50, false, true, "green", "powerplug", "Plugged In"},
        {19, false, false, "red", "battery.25percent", "On Battery"},
        {20, false, false, "teal", "battery.50percent", "On Battery"},
        {59, false, false, "teal", "battery.50percent", "On Battery"},
        {60, false, false, "teal", "battery.100percent", "On Battery"},
    };
    for (const auto& c : cases) {
        core::BatteryStatus b;
        b.percent = c.percent;
        b.isCharging = c.charging;
        b.isPluggedIn = c.plugged;
        const auto card = OverviewModel::batteryCard(b);
        EXPECT_EQ(card.tint, c.tint) << c.percent;
        EXPECT_EQ(card.symbol, c.symbol) << c.percent;
        EXPECT_EQ(card.status.value_or(""), c.status) << c.percent;
        // Without a redline the value keeps its plain colour even at 19 percent; a low charge
        // shows in the tint instead.
        EXPECT_FALSE(card.redline);
        EXPECT_EQ(card.valueColor(), "primary");
    }
    core::BatteryStatus b;
    b.percent = 80;
    // 95 minutes are shown as hours and minutes, 1:35.
    b.minutesRemaining = 95;
    EXPECT_EQ(OverviewModel::batteryCard(b).shownValueText(), "80% · 1:35 left");
}

TEST(OverviewGrid, CardsInOrderWithOptionalGpuAndBattery) {
    OverviewModel::GridInputs in;
    in.snapshot.totalCPU = 42;
    // 50 GB kept in reserve by the filesystem: neither used nor free.
    in.snapshot.diskUsedBytes = 300'000'000'000;
    // The free figure is taken as measured: the card says 150 GB, not the 200 GB that total minus
    // used would give.
    in.snapshot.diskFreeBytes = 150'000'000'000;
    in.snapshot.diskTotalBytes = 500'000'000'000;
    in.cpuHistory = {10, 70, 30};
    auto titles = [](const QList<ResourceCardModel>& cards) {
        QStringList t;
        for (const auto& c : cards) t << c.title;
        return t;
    };
    auto cards = OverviewModel::resourceCards(in);
    EXPECT_EQ(titles(cards), (QStringList{"CPU", "Disk", "Swap"}));
    // The peak is the largest sample in the history, 70 of 100, and not the latest one, 30.
    EXPECT_DOUBLE_EQ(cards[0].peak.value(), 0.7);
    EXPECT_EQ(cards[1].status.value_or(""), "150 GB free");
    EXPECT_EQ(cards[1].shownValueText(), "300 GB");
    // Swap with no swap allocated: a total of 1 keeps the gauge honest, the chip says idle.
    EXPECT_DOUBLE_EQ(cards[2].total, 1.0);
    EXPECT_EQ(cards[2].status.value_or(""), "Idle");

    in.gpuUsage = 12.5;
    // A default battery is enough for its card to appear, because the card depends on the optional
    // being set. GPU and Battery go between Disk and Swap, so Swap stays last.
    in.battery = core::BatteryStatus{};
    EXPECT_EQ(titles(OverviewModel::resourceCards(in)), (QStringList{"CPU", "Disk", "GPU", "Battery", "Swap"}));

    // A disk never measured: an empty gauge and no free text.
    in.snapshot.diskTotalBytes = 0;
    EXPECT_FALSE(OverviewModel::diskFreeText(in.snapshot));
    EXPECT_DOUBLE_EQ(OverviewModel::resourceCards(in)[1].fillFraction(), 0.0);
    // More free than the total (a stale total) never claims more than the whole disk.
    core::ResourceSnapshot over;
    // The free amount is limited to the total, so 200 free of 100 reads as 100.
    over.diskTotalBytes = 100;
    over.diskFreeBytes = 200;
    EXPECT_EQ(OverviewModel::diskFreeText(over).value_or(""), core::formatBytes(100) + " free");
}

TEST(OverviewGrid, PeakFractionAndSwapStatus) {
    EXPECT_FALSE(OverviewModel::peakFraction({}));
    // A history without a positive sample has no peak at all, which is different from a peak of
    // zero.
    EXPECT_FALSE(OverviewModel::peakFraction({0, -3}));
    EXPECT_DOUBLE_EQ(OverviewModel::peakFraction({20, 140}).value(), 1.0);
    // A zero second argument gives "Idle" even with a rate present. Otherwise the rate must exceed
    // 1024 to be shown: at 1024 there is no status, at 1025 there is one.
    EXPECT_EQ(OverviewModel::swapStatus(1024, 0).value_or("none"), "Idle");
    EXPECT_FALSE(OverviewModel::swapStatus(1024, 5));
    EXPECT_EQ(OverviewModel::swapStatus(1025, 5).value_or(""), "↑ " + core::formatByteRate(1025));
}

TEST(OverviewRows, CpuRowsScaleAndCap) {
    QList<core::AppUsage> apps;
    // Loads run from 50 down to 6, so the first row sets the scale: row 25 has 25 and fills 25/50
    // = 0.5 of its bar. The first app alone has one process, to check the singular wording.
    for (int i = 0; i < 45; ++i) apps << app(QStringLiteral("a%1").arg(i), 50.0 - i, 0, i == 0 ? 1 : 3);
    const auto rows = OverviewModel::cpuRows(apps);
    ASSERT_EQ(rows.size(), 40);
    EXPECT_DOUBLE_EQ(rows[0].fraction, 1.0);
    EXPECT_EQ(rows[0].detail.value_or(""), "1 process");
    EXPECT_EQ(rows[1].detail.value_or(""), "3 processes");
    EXPECT_EQ(rows[1].value, "49.0%");
    EXPECT_DOUBLE_EQ(rows[25].fraction, 0.5);
    // Everyone below 1 %: bars measured against 1 %.
    const auto idle = OverviewModel::cpuRows({app("x", 0.4, 0), app("y", 0.2, 0)});
    EXPECT_DOUBLE_EQ(idle[0].fraction, 0.4);
    EXPECT_TRUE(OverviewModel::cpuRows({}).isEmpty());
}

TEST(OverviewRows, MemoryRowsResortWithShareDetail) {
    const quint64 total = 16 * GiB;
    // 9375/100000 of 16 GiB is exactly 1.5 GiB, or 9.375%, which rounds to the expected "9.4%".
    // The biggest app stands in the middle and has the lowest CPU load, so keeping the input order
    // or sorting by CPU would fail the test.
    QList<core::AppUsage> apps{app("small", 90, GiB / 2, 1), app("big", 1, total * 9375 / 100000, 3),
                               app("tie", 2, GiB / 2, 1)};
    const auto rows = OverviewModel::memoryRows(apps, total);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, "big");
    EXPECT_EQ(rows[0].detail.value_or(""), "9.4% of RAM · 3 processes");
    EXPECT_EQ(rows[0].value, core::formatMemoryBytes(total * 9375 / 100000));
    // Equal sizes keep the published order.
    EXPECT_EQ(rows[1].id, "small");
    EXPECT_EQ(rows[2].id, "tie");
    EXPECT_TRUE(rows[2].detail->endsWith("1 process"));
    // With an unknown total the share becomes a dash, while the order and the process count
    // remain.
    EXPECT_EQ(OverviewModel::memoryRows(apps, 0)[0].detail.value_or(""), "— of RAM · 3 processes");

    QList<core::AppUsage> many;
    // The largest apps come last in the input. Cutting to 40 before sorting would lose m40 to m49;
    // sorting first keeps m49 down to m10.
    for (int i = 0; i < 50; ++i) many << app(QStringLiteral("m%1").arg(i), 0, quint64(i) * 1000);
    const auto capped = OverviewModel::memoryRows(many, total);
    ASSERT_EQ(capped.size(), 40);
    EXPECT_EQ(capped[0].id, "m49"); // the cap comes after the sort
    EXPECT_EQ(capped[39].id, "m10");
    // All zero: the scale is 1 and nothing divides by zero.
    EXPECT_DOUBLE_EQ(OverviewModel::memoryRows({app("z", 0, 0)}, total)[0].fraction, 0.0);
}

TEST(OverviewRows, DiskRowsKeyedByPathWithoutQuitEntries) {
    core::AppDiskUsage a{"Editor", QUrl::fromLocalFile("/usr/share/applications/editor.desktop"), 2'000'000};
    core::AppDiskUsage b{"Tool", QUrl::fromLocalFile("/home/u/Applications/Tool.AppImage"), 500'000};
    const auto rows = OverviewModel::diskRows({a, b});
    ASSERT_EQ(rows.size(), 2);
    // The path serves as the row's id, since an installed app is listed by its file and has no
    // process to name.
    EXPECT_EQ(rows[0].id, "/usr/share/applications/editor.desktop");
    EXPECT_FALSE(rows[0].detail);
    EXPECT_TRUE(rows[0].pids.isEmpty());
    EXPECT_EQ(rows[0].value, "2 MB");
    // 500,000 of the largest size, 2,000,000, is a quarter of the bar.
    EXPECT_DOUBLE_EQ(rows[1].fraction, 0.25);
    // The separator comes with the file manager entry, so it stands first when there are no quit
    // entries above it.
    EXPECT_EQ(overview::TopAppsList::menuEntries(rows[0], false), (QStringList{"-", "Show in File Manager"}));
    // With zero as the largest size the fraction is still 0, not the result of 0/0.
    EXPECT_DOUBLE_EQ(OverviewModel::diskRows({core::AppDiskUsage{"Zero", {}, 0}})[0].fraction, 0.0);
}

TEST(TopAppsMenu, EntriesFollowQuitActionPidsAndBundle) {
    TopAppsRow row;
    EXPECT_TRUE(overview::TopAppsList::menuEntries(row, true).isEmpty());
    // The quit entries need both a pid in the row and a list that can quit; dropping either
    // condition empties the menu. The file manager entry depends on bundleURL alone.
    row.pids = {42};
    EXPECT_EQ(overview::TopAppsList::menuEntries(row, true), (QStringList{"Quit", "Force Quit"}));
    EXPECT_TRUE(overview::TopAppsList::menuEntries(row, false).isEmpty());
    row.bundleURL = QUrl::fromLocalFile("/usr/share/applications/x.desktop");
    EXPECT_EQ(overview::TopAppsList::menuEntries(row, true),
              (QStringList{"Quit", "Force Quit", "-", "Show in File Manager"}));
}

TEST(OverviewTabs, RawValuesListsAndDiskSurface) {
    OverviewModel model;
    EXPECT_EQ(model.tab(), "CPU");
    EXPECT_EQ(model.tabs(), (QStringList{"CPU", "Memory", "Disk by App"}));
    // Raw tab names are matched with their case, so "cpu" finds no tab.
    EXPECT_FALSE(OverviewModel::tabFromRaw("cpu"));
    model.setTab("Disk by App");
    EXPECT_TRUE(model.diskTabShown());
    EXPECT_FALSE(model.listQuits());
    EXPECT_EQ(model.listTitle(), "Installed Apps by Disk Size");
    // The disk list cannot quit apps, so it gives no hint about right-clicking.
    EXPECT_EQ(model.listHint(), "");
    model.setTab("Memory");
    EXPECT_FALSE(model.diskTabShown());
    EXPECT_EQ(model.listHint(), "Right-click an app to quit it.");
    EXPECT_EQ(model.listTint(), "purple");
}

TEST(OverviewQuit, APendingForceQuitKeepsOnlyTheProcessesTheSweepStillLists) {
    OverviewModel model;
    overview::QuitFlow& flow = *model.quitFlow();
    QList<QList<core::ListedProcess>> sent;
    // Stands in for real signalling: it records what would be sent and returns an empty optional,
    // which the flow reports as sent.
    flow.setQuitter([&](const QList<core::ListedProcess>& processes, bool) {
        sent.append(processes);
        return std::optional<QString>();
    });
    const auto editor = OverviewModel::cpuRows({app("Editor", 5, 0, 3, {11, 12, 13}, {5, 6, 7})})[0];
    // listed() pairs pids and start times by index. The pair is the identity of a process here,
    // because a pid alone can be reused.
    EXPECT_EQ(editor.listed(), (QList<core::ListedProcess>{{11, 5}, {12, 6}, {13, 7}}));
    // A forced quit is held as pending until confirm(), which leaves room for a sweep to change it
    // in between.
    model.handleQuit(editor, true);
    EXPECT_TRUE(flow.canConfirm());

    // 11 ended, 12's id went to another process, 13 is still the one listed.
    model.dropUnlisted({app("Editor", 5, 0, 2, {12, 13}, {99, 7}), app("Other", 0, 0, 1, {11}, {42})});
    EXPECT_EQ(flow.pending()->processes, (QList<core::ListedProcess>{{13, 7}}));
    EXPECT_EQ(flow.confirmTitle(), "Force quit Editor?");
    flow.confirm();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], (QList<core::ListedProcess>{{13, 7}}));
    EXPECT_EQ(flow.messageText(), "Force quit sent to Editor.");

    // Every process gone before the confirmation: nothing is sent, and the dialog cannot confirm.
    model.handleQuit(editor, true);
    // An empty sweep removes the whole pending list. The count below stays at 1 because confirm()
    // then skips the quitter and changes just the message.
    model.dropUnlisted({});
    EXPECT_FALSE(flow.canConfirm());
    flow.confirm();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(flow.messageText(), "Editor has already quit.");
}

TEST(OverviewQuit, RealSignalsReachOnlyTheSpawnedChild) {
    core::ProcessManager manager;
    OverviewModel model;
    model.setProcessManager(&manager);

    // The plain quit acts at once, while the forced one needs a confirmation, so the two rounds
    // differ in when the child ends.
    for (bool force : {false, true}) {
        QProcess child;
        child.start("sleep", {"30"});
        ASSERT_TRUE(child.waitForStarted());
        TopAppsRow row;
        row.name = "sleep";
        row.pids = {static_cast<qint32>(child.processId())};
        // The start time comes from the process table, so the row carries the child's actual pair
        // of pid and start time. The lookup is dereferenced unchecked and relies on waitForStarted
        // having succeeded.
        row.startTimes = {platform::port<platform::ProcessTable>().taskInfo(row.pids[0])->startTime};
        model.handleQuit(row, force);
        if (force) {
            EXPECT_FALSE(child.waitForFinished(200)); // waits for the dialog
            model.quitFlow()->confirm();
        }
        ASSERT_TRUE(child.waitForFinished(5000));
        // QProcess reports CrashExit for a child ended by a signal. A sleep that ran out by itself
        // would exit normally, and only after 30 seconds, well past the 5-second wait.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(model.quitFlow()->messageText(), force ? "Force quit sent to sleep." : "Quit sent to sleep.");
    }
    TopAppsRow self;
    self.name = "Kestrova";
    // The test's own pid and pid 0 are turned down with a message of their own. If the first were
    // not, the test would signal itself.
    self.pids = {static_cast<qint32>(QCoreApplication::applicationPid())};
    self.startTimes = {0};
    model.handleQuit(self, false);
    EXPECT_EQ(model.quitFlow()->messageText(), "Use Quit Kestrova in the menu to quit this app.");
    self.pids = {0};
    model.handleQuit(self, false);
    EXPECT_EQ(model.quitFlow()->messageText(), "That is a protected system process.");
}

TEST(OverviewHistory, CaptionsAndGpuCardRule) {
    const QDateTime now = QDateTime::fromString("2026-12-21T12:00:00Z", Qt::ISODate);
    core::MetricHistory empty;
    EXPECT_EQ(OverviewModel::trendCaption(ui::ChartWindow::day, {}, empty, 3, now), "Last 24 hours · not recorded yet");
    QList<double> sixty(60, 5.0);
    // The live caption multiplies samples by the interval: 60 samples, 3 seconds apart, are 180
    // seconds or 3 minutes.
    EXPECT_EQ(OverviewModel::trendCaption(ui::ChartWindow::live, sixty, empty, 3, now), "Last 3 minutes");
    EXPECT_EQ(OverviewModel::trendCaption(ui::ChartWindow::live, {}, empty, 3, now), "Last moment");

    core::MetricHistory full;
    // One sample a minute, from 24 hours before now up to one minute before it, fills the day so
    // that the caption loses its suffix. flushPending() hands over the last minute, which no later
    // sample would close.
    for (int m = 0; m < 1440; ++m) full.add(20, now.addSecs(-60 * (1440 - m)));
    full.flushPending();
    EXPECT_EQ(OverviewModel::trendCaption(ui::ChartWindow::day, {}, full, 3, now), "Last 24 hours");

    EXPECT_FALSE(OverviewModel::gpuTrendShown({}, empty));
    EXPECT_TRUE(OverviewModel::gpuTrendShown({12}, empty));
    core::MetricHistory oneMinute;
    // A reading from three days ago is outside the day window but still counts, so the GPU chart
    // stays although there is no live sample.
    oneMinute.add(30, now.addDays(-3));
    oneMinute.flushPending();
    EXPECT_TRUE(OverviewModel::gpuTrendShown({}, oneMinute));
}

TEST(OverviewHistory, ChartWindowPersistsAcrossRestart) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Kestrova.json");
    {
        core::UserDefaults defaults(file);
        OverviewModel model;
        model.setDefaults(&defaults);
        EXPECT_EQ(model.windowName(), "live");
        model.setWindowName("week");
        // Writes the choice to the file before the scope ends. The second settings object below
        // shares nothing with the first but that file, as after a restart.
        defaults.sync();
    }
    core::UserDefaults reopened(file);
    OverviewModel model;
    model.setDefaults(&reopened);
    EXPECT_EQ(model.windowName(), "week");
    EXPECT_TRUE(model.trendCards()[0].toMap().contains("buckets"));

    // The setting is changed behind the model's back, and the model still answers with the new
    // state, so it reads the stored name on request. An unknown name falls back to "live".
    reopened.setValue("chartWindow", "fortnight");
    EXPECT_EQ(model.windowName(), "live");
}

// A pass publishes its figures as several signals in one turn; the views re-read them once, a turn later.
TEST(OverviewModel, APassReachesTheViewsAsOneChange) {
    core::SystemMonitor monitor;
    OverviewModel model;
    model.setMonitor(&monitor);
    // Attaching the monitor may leave a change waiting. Delivering it before the counter is
    // connected makes the count start from a quiet state.
    QCoreApplication::sendPostedEvents();
    int changes = 0;
    QObject::connect(&model, &OverviewModel::figuresChanged, [&] { ++changes; });
    emit monitor.coresChanged();
    emit monitor.appUsagesChanged();
    emit monitor.snapshotChanged();
    emit monitor.historiesChanged();
    EXPECT_EQ(changes, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changes, 1);
    // One more signal after the delivery shows that gathering starts afresh; a pending mark left
    // set would silence later passes.
    emit monitor.swapOutChanged();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changes, 2) << "the next pass is heard again";
}

TEST(OverviewModel, APassUnderWayIsHeardOnceItsSweepReturns) {
    // The cores are published as the pass starts, the rest when the sweep returns: the views are told
    // once, after both.
    QSemaphore sweepMayReturn;
    core::SystemMonitorReaders readers;
    // The sweep blocks here until the test releases it, which holds the pass open at a known
    // point. refresh() returns meanwhile, so the sweep cannot be running on the test's thread.
    readers.sampleProcesses = [&](const core::ProcessEnumerator::CPUBaseline&) {
        sweepMayReturn.acquire();
        return core::ProcessEnumerator::Sample{};
    };
    core::SystemMonitor monitor(readers);
    OverviewModel model;
    model.setMonitor(&monitor);
    QCoreApplication::sendPostedEvents();
    int changes = 0;
    QObject::connect(&model, &OverviewModel::figuresChanged, [&] { ++changes; });
    // The spy is in place before refresh(), so the end of the pass cannot be missed. Its wait()
    // runs the event loop, which lets the sweep's result arrive.
    QSignalSpy finished(&monitor, &core::SystemMonitor::passFinished);
    monitor.refresh();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(monitor.isLoading());
    EXPECT_EQ(changes, 0) << "the cores alone are held";
    sweepMayReturn.release();
    ASSERT_TRUE(finished.wait(5000));
    // The change is posted for a later turn, so it may still be waiting when passFinished has been
    // heard.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changes, 1);
}

// The views hear of a part of the page only when what it shows reads differently: a pass that moves
// nothing they show tells them nothing, and a tab switch tells the list alone.
TEST(OverviewModel, OnlyWhatReadsDifferentlyIsAnnounced) {
    QTemporaryDir dir;
    core::UserDefaults defaults(dir.filePath("Kestrova.json"));
    core::SystemMonitor monitor;
    OverviewModel model;
    model.setDefaults(&defaults);
    model.setMonitor(&monitor);
    QCoreApplication::sendPostedEvents();
    QStringList heard;
    // Each signal adds its name to one list, so comparing the list shows which were sent, in what
    // order and how often. The connections come after the first delivery, which keeps the initial
    // announcements out.
    for (auto [signal, name] : {std::pair{&OverviewModel::cardsChanged, "cards"},
                                std::pair{&OverviewModel::memoryChanged, "memory"},
                                std::pair{&OverviewModel::rowsChanged, "rows"},
                                std::pair{&OverviewModel::trendsChanged, "trends"},
                                std::pair{&OverviewModel::coreFiguresChanged, "cores"}})
        QObject::connect(&model, signal, [&heard, name = QString::fromLatin1(name)] { heard << name; });
    emit monitor.snapshotChanged();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(heard.isEmpty()) << heard.join(' ').toStdString();
    // The monitor has not been refreshed, so both tabs have an empty list and the switch changes
    // no row.
    model.setTab("Memory");
    EXPECT_TRUE(heard.isEmpty()) << "no rows either way: " << heard.join(' ').toStdString();
    model.setWindowName("day");
    // The list is checked without delivering posted events: a new chart window is announced at
    // once, and exactly once.
    EXPECT_EQ(heard, QStringList{"trends"});
}

// A card's delegate hears only of the fields that moved: a pass that moves the processor's share reports
// its figures and peak, not its title, symbol or colour, and leaves the later cards alone; a GPU reading adds its card
// among the later ones.
TEST(OverviewModel, CardRowsReportOnlyTheFieldsThatMoved) {
    QTemporaryDir dir;
    core::UserDefaults defaults(dir.filePath("Kestrova.json"));
    quint64 used = 1000;
    core::SystemMonitorReaders readers;
    // The readers other than cpuTicks return constants, so between two passes nothing but the
    // processor's share can move.
    readers.coreTicks = [] { return std::nullopt; };
    // The first and the last count both grow with used. Adding 1000 to it moves the two together
    // by 2000, of which 1000 are busy: 50%.
    readers.cpuTicks = [&] { return kestrova::platform::CpuTickCounts{used, 0, 0, 4000 + used}; };
    readers.memoryUsage = [] { return core::SystemStats::MemoryUsage{4, 4, 16}; };
    readers.rootVolumeCapacity = [] { return core::SystemStats::VolumeCapacity{100, 40, 0, 60}; };
    readers.swapUsage = [] { return kestrova::platform::SwapUsage{}; };
    readers.pressureLevel = [] { return qint64{1}; };
    readers.vmStatistics = [] { return std::nullopt; };
    core::SystemMonitor monitor(readers);
    monitor.setProcessDetail(core::ProcessDetail::totals);
    OverviewModel model;
    model.setDefaults(&defaults);
    model.setMonitor(&monitor);
    monitor.refresh();
    QCoreApplication::sendPostedEvents();

    overview::CardFieldRows& first = *model.firstCardRows();
    overview::CardFieldRows& later = *model.laterCardRows();
    const auto titles = [](const overview::CardFieldRows& rows) {
        QStringList out;
        for (const QVariantMap& card : rows.cards()) out << card.value("title").toString();
        return out.join(' ');
    };
    ASSERT_EQ(titles(first), "CPU");
    EXPECT_EQ(titles(later), "Disk Swap");
    // Role numbers are translated through the model's own names, so the expectation below does not
    // depend on their values.
    const auto roleNames = first.roleNames();
    QStringList firstRoles;
    QSignalSpy laterChanged(&later, &QAbstractItemModel::dataChanged);
    QObject::connect(&first, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         for (int r : roles) firstRoles << QString::fromUtf8(roleNames.value(r));
                     });
    used += 1000; // half of the next 2,000 ticks busy
    monitor.refresh();
    QCoreApplication::sendPostedEvents();
    // The order of roles within a signal is not part of the rule, so the names are sorted before
    // they are compared.
    firstRoles.sort();
    EXPECT_EQ(firstRoles.join(' '), "accessibilityValue fraction peak valueText");
    EXPECT_EQ(first.data(first.index(0), roleNames.key("valueText")).toString(), "50.0%");
    EXPECT_EQ(laterChanged.size(), 0);

    QSignalSpy inserted(&later, &QAbstractItemModel::rowsInserted);
    firstRoles.clear();
    model.setGpuUsage(40.0);
    // The GPU card arrives as one inserted row between Disk and Swap, not as a reset, and without
    // waiting for posted events. The first card's rows report nothing.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(titles(later), "Disk GPU Swap");
    EXPECT_TRUE(firstRoles.isEmpty());
}

// A pass reaches a kept row as the roles that read differently, and nothing for a row that reads the same.
TEST(TopAppsRows, KeptRowsReportOnlyTheRolesThatChanged) {
    const auto row = [](const QString& id, const QString& value, double fraction, qint32 pid) {
        overview::TopAppsRow r;
        r.id = id;
        r.name = id;
        r.value = value;
        r.fraction = fraction;
        r.pids = {pid};
        return r;
    };
    overview::TopAppsRows model;
    model.setRows({row("a", "1.0%", 1, 1), row("b", "0.5%", 0.5, 2)});
    QList<std::pair<int, QList<int>>> changes;
    int moves = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                         changes.append({from.row(), roles});
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    // b rises above a with a new figure; a keeps its figures but runs as another process now.
    model.setRows({row("b", "2.0%", 1, 2), row("a", "1.0%", 1, 3)});
    EXPECT_EQ(moves, 1);
    using R = overview::TopAppsRows;
    EXPECT_EQ(changes, (QList<std::pair<int, QList<int>>>{{0, {R::ValueRole, R::FractionRole}}}));
    EXPECT_EQ(model.rowAt(1).value<overview::TopAppsRow>().pids, QList<qint32>{3}) << "the menu reads the new processes";
    EXPECT_EQ(model.data(model.index(0), R::ValueRole).toString(), "2.0%");
}
