/*
 * Tests the advisor at two levels. The catalogue tests pass hand-made facts to static functions of
 * AdvisorEngine and pin each threshold from both sides, along with titles, row limits, sort order
 * and totals. The scan tests run the asynchronous engine with its inputs replaced by lambdas and a
 * fake clock, so that waiting, refreshing and completion can be checked without reading the host.
 * A last test covers how the boot time is derived from the host statistics.
 */
#include "alerts/AdvisorEngine.h"

#include "cleanup/CacheManager.h"
#include "cleanup/LaunchItemsManager.h"
#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "disks/DiskMonitor.h"
#include "hardware/PowerMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHostStats.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova;
using alerts::AdvisorEngine;
using alerts::LongevityFacts;
using alerts::MemoryFacts;
using core::Advice;
using core::AdviceAction;
using core::AdviceCategory;
using UnusedApp = storage::AppUsageScanner::UnusedApp;

namespace {

// The unsigned 64-bit type matters: 16 * GiB would overflow in 32 bits.
constexpr quint64 GiB = 1024ull * 1024 * 1024;

// Keeps the order of the list, so comparing the result checks the order of the advice as well as
// its presence.
QStringList ids(const QList<Advice>& list) {
    QStringList out;
    for (const Advice& a : list) out << a.id;
    return out;
}

// The pointer leads into the list passed in and is valid only while that list lives unchanged.
const Advice* find(const QList<Advice>& list, const QString& id) {
    for (const Advice& a : list)
        if (a.id == id) return &a;
    return nullptr;
}

// The defaults describe an item that counts as a startup agent. A test then changes one argument
// to make it not count.
core::LaunchItem agent(bool loaded = true, core::LaunchItemOrigin origin = core::LaunchItemOrigin::user,
                       const QString& kind = QStringLiteral("User Agent")) {
    core::LaunchItem i;
    i.kind = kind;
    i.isLoaded = loaded;
    i.origin = origin;
    return i;
}

// The start time is derived from the pid, so a test can work out both: pid 26 gives 1026. With
// bundle false the URL stays empty, though the id still names a desktop file.
core::AppUsage app(const QString& name, double cpu, quint64 memory, qint32 pid, bool bundle = true) {
    core::AppUsage a;
    a.id = "/usr/share/applications/" + name + ".desktop";
    a.name = name;
    if (bundle) a.bundleURL = QUrl::fromLocalFile(a.id);
    a.pids = {pid};
    a.startTimes = {quint64(1000 + pid)};
    a.cpu = cpu;
    a.memoryBytes = memory;
    return a;
}

// A quiet baseline that produces no advice by itself. The total must not be zero, since zero means
// no sample has been taken and suppresses everything.
MemoryFacts memoryFacts() {
    MemoryFacts f;
    f.snapshot.totalMemoryBytes = 16 * GiB;
    f.ownPid = 4242;
    return f;
}

// Also quiet, with 90% of the disk free. The time is fixed so that uptimes can be set as exact
// offsets from it.
LongevityFacts longevityFacts() {
    LongevityFacts f;
    f.now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    f.snapshot.diskTotalBytes = 1000;
    f.snapshot.diskUsedBytes = 100;
    f.snapshot.diskFreeBytes = 900;
    return f;
}

UnusedApp unused(int i, quint64 size, std::optional<QDateTime> lastUsed = std::nullopt) {
    return {QStringLiteral("App %1").arg(i), QUrl::fromLocalFile(QStringLiteral("/opt/app%1.desktop").arg(i)), size,
            lastUsed};
}

} // namespace

TEST(AdvisorCatalogue, MemoryThresholds) {
    // Startup agents: only loaded, non-system items whose kind names an agent count.
    auto f = memoryFacts();
    // Nine agents count. The three added next each miss one condition (loaded, origin, kind), so a
    // list of twelve still stays below the limit of ten.
    for (int i = 0; i < 9; ++i) f.launchItems << agent();
    f.launchItems << agent(false) << agent(true, core::LaunchItemOrigin::system)
                  << agent(true, core::LaunchItemOrigin::user, "System Daemon");
    EXPECT_EQ(ids(AdvisorEngine::memoryAdvice(f)), QStringList{});
    // The tenth that counts. It also shows that an installed origin is accepted and that the kind
    // is matched without regard to case.
    f.launchItems << agent(true, core::LaunchItemOrigin::installed, "system AGENT");
    const auto ten = AdvisorEngine::memoryAdvice(f);
    ASSERT_EQ(ids(ten), QStringList{"memory.startup"});
    EXPECT_EQ(ten[0].title, "10 startup items are enabled");
    EXPECT_EQ(ten[0].buttons[0].action, AdviceAction::openSection("startup"));

    // Before the first sample nothing at all, not even the startup advice.
    f.snapshot.totalMemoryBytes = 0;
    EXPECT_TRUE(AdvisorEngine::memoryAdvice(f).isEmpty());

    // At level 1 the swap-out rate decides and must exceed 2 * 1024 * 1024 = 2097152. From level 2
    // on the advice appears even at a rate of 0.
    struct Case {
        qint64 pressure;
        double swapOut;
        bool advised;
    } pressure[] = {{1, 2097152, false}, {1, 2097153, true}, {2, 0, true}, {4, 0, true}};
    for (const Case& c : pressure) {
        auto p = memoryFacts();
        p.snapshot.pressureLevel = c.pressure;
        p.swapOutRate = c.swapOut;
        EXPECT_EQ(ids(AdvisorEngine::memoryAdvice(p)).contains("memory.pressure"), c.advised)
            << c.pressure << " " << c.swapOut;
    }
}

TEST(AdvisorCatalogue, IdleAppsAboveASixteenthOfMemory) {
    auto f = memoryFacts(); // 16 GiB: the floor of 1 GiB applies
    // Each of these four fails one condition only: Busy sits at the CPU limit, Small is one byte
    // short, Loose has no bundle URL and Self is the advisor's own process.
    f.apps << app("Busy", 5.0, 4 * GiB, 10) << app("Small", 0, GiB - 1, 11) << app("Loose", 0, 3 * GiB, 12, false)
           << app("Self", 0, 8 * GiB, f.ownPid);
    // The sizes differ by one byte each, which makes the order definite. Idle6 is the largest, and
    // Idle0 is the one cut off by the limit of six rows.
    for (int i = 0; i < 7; ++i) f.apps << app(QStringLiteral("Idle%1").arg(i), 1, GiB + quint64(i), 20 + i);
    f.snapshot.pressureLevel = 2;
    const auto list = AdvisorEngine::memoryAdvice(f);
    ASSERT_EQ(ids(list), (QStringList{"memory.idlehogs", "memory.pressure"}));
    const Advice& idle = list[0];
    ASSERT_EQ(idle.rows.size(), 6); // largest first, six of seven
    EXPECT_EQ(idle.rows[0].title, "Idle6");
    EXPECT_EQ(idle.rows[5].title, "Idle1");
    // Only the six rows shown are summed, so the impact is 6 GiB + 21 bytes. Idle0 is left out of
    // the figure as well as the list.
    quint64 sum = 0;
    for (int i = 1; i < 7; ++i) sum += GiB + quint64(i);
    EXPECT_EQ(idle.impactBytes, sum);
    EXPECT_EQ(idle.title, "Idle apps holding " + core::formatMemoryBytes(sum));
    // 1 GiB + 6 bytes of 16 GiB is just over 6.25%, which is shown as 6.3%.
    EXPECT_EQ(idle.rows[0].subtitle, "6.3% of RAM, nearly idle");
    EXPECT_EQ(idle.rows[0].buttons[0].action,
              AdviceAction::quit("Idle6", {26}, {1026})); // the start time travels with the pid

    // 32 GiB: a sixteenth is 2 GiB.
    auto big = memoryFacts();
    big.snapshot.totalMemoryBytes = 32 * GiB;
    // One byte under the limit gives nothing. Exactly 2 GiB, added next, is enough, and A still
    // gets no row.
    big.apps << app("A", 0, 2 * GiB - 1, 10);
    EXPECT_TRUE(AdvisorEngine::memoryAdvice(big).isEmpty());
    big.apps << app("B", 0, 2 * GiB, 11);
    EXPECT_EQ(AdvisorEngine::memoryAdvice(big).value(0).rows.size(), 1);
}

TEST(AdvisorCatalogue, LongevityThresholds) {
    // Returns an empty string when the advice is missing, so comparing with "" below means that no
    // such advice was given. The title is copied because the pointer from find ends with the local
    // list.
    const auto titleOf = [](const LongevityFacts& f, const QString& id) {
        const auto list = AdvisorEngine::longevityAdvice(f);
        const Advice* a = find(list, id);
        return a ? a->title : QString();
    };

    // Battery: rounded in the title, the text chosen by the unrounded health.
    auto f = longevityFacts();
    // 796 of 1000 is 79.6%: the title rounds it to 80, while the detail still takes the text for
    // less than 80. With 800, exactly 80%, the other text is chosen.
    f.battery = hardware::BatteryHealthInfo{312, 1000, 796};
    auto list = AdvisorEngine::longevityAdvice(f);
    ASSERT_EQ(ids(list), QStringList{"longevity.battery"});
    EXPECT_EQ(list[0].title, "Battery holds 80% of its original capacity");
    EXPECT_TRUE(list[0].detail.startsWith("312 charge cycles so far. Below 80%"));
    EXPECT_EQ(list[0].impactLabel, "312 cycles");
    f.battery->currentCapacity = 800;
    EXPECT_TRUE(AdvisorEngine::longevityAdvice(f)[0].detail.contains("Batteries age"));
    // An original capacity of 0 must not be divided by; the health then reads 0%.
    f.battery = hardware::BatteryHealthInfo{0, 0, 500};
    EXPECT_EQ(titleOf(f, "longevity.battery"), "Battery holds 0% of its original capacity");

    // Swap wear: more than 5 GiB written.
    f = longevityFacts();
    platform::VmReading vm;
    vm.pageSize = 4096;
    // 1310720 pages of 4096 bytes are exactly 5 GiB, which is not yet more than the limit.
    vm.swapouts = 5368709120 / 4096;
    f.vm = vm;
    EXPECT_EQ(titleOf(f, "longevity.swapwear"), "");
    // With a page size of 1 the count is in bytes, so the total can pass the limit by a single
    // byte.
    vm.pageSize = 1;
    vm.swapouts = 5368709121;
    f.vm = vm;
    // An uptime of one hour is still reported as 1 day, so the text never speaks of 0 days here.
    f.bootTime = f.now.addSecs(-3600);
    list = AdvisorEngine::longevityAdvice(f);
    ASSERT_EQ(ids(list), QStringList{"longevity.swapwear"});
    EXPECT_EQ(list[0].title, core::formatBytes(5368709121) + " written to swap since last boot");
    EXPECT_TRUE(list[0].detail.endsWith("reduces this — this figure accumulated over 1 day.")) << list[0].detail.toStdString();
    // Without a boot time the advice stays and only the part about the period is dropped.
    f.bootTime.reset();
    EXPECT_TRUE(AdvisorEngine::longevityAdvice(f)[0].detail.endsWith("reduces this."));

    // Uptime: whole days, 21 or more.
    f = longevityFacts();
    // 20 days and 23 hours count as 20, because part of a day is cut off and not rounded up.
    f.bootTime = f.now.addSecs(-(20 * 86400 + 23 * 3600));
    EXPECT_EQ(titleOf(f, "longevity.uptime"), "");
    f.bootTime = f.now.addSecs(-21 * 86400);
    list = AdvisorEngine::longevityAdvice(f);
    ASSERT_EQ(ids(list), QStringList{"longevity.uptime"});
    EXPECT_EQ(list[0].title, "No restart in 21 days");
    EXPECT_EQ(list[0].impactLabel, "21 days");

    // Free disk: below 15 %, exactly 15 % is enough.
    f = longevityFacts();
    f.snapshot.diskTotalBytes = 1000;
    f.snapshot.diskUsedBytes = 850;
    f.snapshot.diskFreeBytes = 150;
    EXPECT_EQ(titleOf(f, "longevity.diskfree"), "");
    // 149 of 1000 is 14.9%, the first step below the limit in this scale.
    f.snapshot.diskUsedBytes = 851;
    f.snapshot.diskFreeBytes = 149;
    EXPECT_EQ(titleOf(f, "longevity.diskfree"), "Less than 15% of the disk is free");
    // Free as df counts it: 100 of 700 that are used or available (300 kept in reserve for root).
    f.snapshot.diskUsedBytes = 600;
    f.snapshot.diskFreeBytes = 100;
    EXPECT_EQ(titleOf(f, "longevity.diskfree"), "Less than 15% of the disk is free");
    // A total of 0 silences the advice, although used and free alone would still give 14.3%.
    f.snapshot.diskTotalBytes = 0;
    EXPECT_EQ(titleOf(f, "longevity.diskfree"), "");

    // Heat: above 90, the first of equal maxima named.
    f = longevityFacts();
    // Exactly 90 is not above the limit.
    f.temperatures = {{"a", "CPU", 90, "C"}, {"b", "GPU", 40, "C"}};
    EXPECT_EQ(titleOf(f, "longevity.thermal"), "");
    // CPU die and NVMe tie at 91.4 and the earlier one is named, so the order of the sensor list
    // matters. The title rounds to 91.
    f.temperatures = {{"a", "GPU", 40, "C"}, {"b", "CPU die", 91.4, "C"}, {"c", "NVMe", 91.4, "C"}};
    EXPECT_EQ(titleOf(f, "longevity.thermal"), "Running hot: CPU die at 91°C");

    // All five, in their fixed order.
    f.battery = hardware::BatteryHealthInfo{1, 100, 100};
    f.vm = vm;
    f.bootTime = f.now.addDays(-30);
    f.snapshot.diskUsedBytes = 900;
    f.snapshot.diskFreeBytes = 100;
    EXPECT_EQ(ids(AdvisorEngine::longevityAdvice(f)),
              (QStringList{"longevity.battery", "longevity.swapwear", "longevity.diskfree", "longevity.thermal",
                           "longevity.uptime"}));
}

TEST(AdvisorCatalogue, CachesAndUnusedApps) {
    // Zero bytes gives a different advice with its own id, one that asks for a scan. It carries no
    // impact, so it adds nothing to the total.
    const Advice prompt = AdvisorEngine::cacheAdvice(0);
    EXPECT_EQ(prompt.id, "storage.caches.scan");
    EXPECT_FALSE(prompt.impactBytes);
    EXPECT_FALSE(prompt.verdict);
    const Advice found = AdvisorEngine::cacheAdvice(2500000);
    EXPECT_EQ(found.id, "storage.caches");
    EXPECT_EQ(found.title, "Reclaimable caches (" + core::formatBytes(2500000) + ")");
    EXPECT_EQ(found.impactBytes, 2500000u);
    EXPECT_EQ(found.buttons[0].action, AdviceAction::openSection("cache"));

    EXPECT_FALSE(AdvisorEngine::unusedAppsAdvice({}));
    // Without a last use the row says so and does not invent a date.
    const auto one = AdvisorEngine::unusedAppsAdvice({unused(1, 10)});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, "1 app not opened in over 2 months");
    EXPECT_EQ(one->rows[0].subtitle, "No record of being opened");

    QList<UnusedApp> thirteen;
    quint64 total = 0;
    for (int i = 0; i < 13; ++i) {
        // The sizes fall from 1000 to 988, so App 0 leads. 95 days is worded as 3 months.
        thirteen << unused(i, 1000 - quint64(i), QDateTime::currentDateTimeUtc().addDays(-95));
        total += 1000 - quint64(i);
    }
    const auto many = AdvisorEngine::unusedAppsAdvice(thirteen);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->title, "13 apps not opened in over 2 months");
    // The rows stop at twelve, but the title and the impact cover all thirteen apps.
    EXPECT_EQ(many->rows.size(), 12);
    EXPECT_EQ(many->impactBytes, total); // all thirteen, not only the rows
    EXPECT_EQ(many->rows[0].subtitle, "Last opened 3 months ago");
    EXPECT_EQ(many->rows[0].buttons[0].action, AdviceAction::uninstall("/opt/app0.desktop"));
    EXPECT_EQ(many->category, AdviceCategory::apps);
}

TEST(AdvisorCatalogue, OrderAndReclaimableTotal) {
    const auto advice = [](const char* id, AdviceCategory c, std::optional<quint64> impact) {
        Advice a;
        a.id = id;
        a.category = c;
        a.impactBytes = impact;
        return a;
    };
    // The categories go storage, apps, memory, longevity. Inside one, the larger impact comes
    // first and advice without an impact comes last. The two 500s keep the order they had here, so
    // the sort must be stable.
    QList<Advice> list{advice("long", AdviceCategory::longevity, std::nullopt),
                       advice("apps", AdviceCategory::apps, 1),
                       advice("cachescan", AdviceCategory::storage, std::nullopt),
                       advice("dl", AdviceCategory::storage, 500),
                       advice("trash", AdviceCategory::storage, 500),
                       advice("startup", AdviceCategory::memory, std::nullopt),
                       advice("idle", AdviceCategory::memory, 9000),
                       advice("big", AdviceCategory::storage, 700)};
    AdvisorEngine::sortAdvices(list);
    EXPECT_EQ(ids(list), (QStringList{"big", "dl", "trash", "cachescan", "apps", "idle", "startup", "long"}));
    // 700 + 500 + 500 + 1 = 1701. The 9000 of the idle advice is memory, which does not count as
    // reclaimable storage.
    EXPECT_EQ(AdvisorEngine::reclaimableBytes(list), 1701u); // storage and apps only
    EXPECT_EQ(AdvisorEngine::reclaimableBytes({}), 0u);
}

namespace {

// Holds an engine whose inputs read the members below, so a test sets a member to shape the next
// scan and reads the counters afterwards.
class AdvisorScanTest : public testing::Test {
protected:
    AdvisorScanTest() {
        auto& in = engine.inputs();
        in.appDisks = [this] { return appDisks; };
        // Only counts and finishes at once. The list stays empty, so the scan has to go on after a
        // refresh that brought nothing.
        in.refreshAppDisks = [this](std::function<void()> done) {
            ++diskRefreshes;
            done();
        };
        in.cacheScanning = [this] { return cacheScanning; };
        in.cacheBytes = [] { return quint64(0); };
        in.launchItems = [] { return QList<core::LaunchItem>{}; };
        in.refreshLaunchItems = [this](std::function<void()> done) {
            ++launchRefreshes;
            done();
        };
        // One provider has nothing to say and one gives 100 bytes, so a scan must skip the empty
        // answer and keep the other.
        in.storageProviders = {
            [] { return QtFuture::makeReadyFuture(std::optional<Advice>{}); },
            [] {
                Advice a;
                a.id = "storage.trash";
                a.impactBytes = 100;
                return QtFuture::makeReadyFuture(std::optional<Advice>(a));
            },
        };
        in.unusedApps = [this](const QList<core::AppDiskUsage>&, const QSet<QString>& excluding, qint64 days) {
            seenExcluding = excluding;
            seenDays = days;
            return unusedList;
        };
        in.snapshot = [] {
            core::ResourceSnapshot s;
            s.totalMemoryBytes = 16 * GiB;
            return s;
        };
        // At 50% CPU the app is not idle and causes no memory advice. It is there because a
        // running app must be excluded from the unused lookup.
        in.appUsages = [] { return QList<core::AppUsage>{app("Editor", 50, GiB, 77)}; };
        in.swapOutRate = [] { return 0.0; };
        in.vmReading = [] { return std::optional<platform::VmReading>{}; };
        in.bootTime = [] { return std::optional<QDateTime>{}; };
        in.temperatures = [] { return QList<core::SensorReading>{}; };
        in.batteryHealth = [] { return std::optional<hardware::BatteryHealthInfo>{}; };
        // Moves the fake clock at once but continues through the event loop, so thirty seconds of
        // waiting take almost no real time and the stack does not grow. With the engine as
        // context, a pending call is dropped if the engine is destroyed.
        in.sleep = [this](double seconds, std::function<void()> done) {
            ++sleeps;
            clock->advance(seconds);
            QTimer::singleShot(0, &engine, std::move(done));
        };
        // Stores the flag as it is inside the callback, since its value there cannot be seen after
        // the scan has ended.
        engine.onScanCompleted = [this](qint64 n) {
            completions << n;
            scanningAtCompletion = engine.isScanning();
        };
    }

    // Runs the event loop for up to about 2000 * 5 ms = 10 s. A failed ASSERT here leaves only
    // this function, and the test goes on.
    void await(QFuture<void> f) {
        for (int i = 0; i < 2000 && !f.isFinished(); ++i) QTest::qWait(5);
        ASSERT_TRUE(f.isFinished());
    }

    // The order of these members matters: the fake clock is installed before the monitors are
    // built, and the engine comes after the six objects it refers to, so it is destroyed before
    // them.
    std::shared_ptr<platform::fake::FakeClock> clock = std::make_shared<platform::fake::FakeClock>();
    platform::ScopedPort<platform::Clock> clockPort{clock};
    core::SystemMonitor monitor;
    disks::DiskMonitor disk;
    cleanup::CacheManager cache;
    hardware::SensorsMonitor sensors;
    hardware::PowerMonitor power;
    cleanup::LaunchItemsManager launch;
    AdvisorEngine engine{monitor, disk, cache, sensors, power, launch};

    QList<core::AppDiskUsage> appDisks;
    QList<UnusedApp> unusedList;
    bool cacheScanning = false;
    int diskRefreshes = 0, launchRefreshes = 0, sleeps = 0;
    QList<qint64> completions;
    bool scanningAtCompletion = false;
    QSet<QString> seenExcluding;
    qint64 seenDays = 0;
};

} // namespace

TEST_F(AdvisorScanTest, ASecondRequestDuringAScanIsDropped) {
    EXPECT_FALSE(engine.lastResult());
    unusedList = {unused(1, 50)};
    // The scan does not finish inside this call, which leaves room for a second request while the
    // first is running.
    const auto first = engine.scan();
    EXPECT_TRUE(engine.isScanning());
    const auto second = engine.scan();
    EXPECT_TRUE(second.isFinished()); // returns at once
    await(first);
    // One entry means one completed scan; the dropped request did not report. The 3 is the number
    // of advices found.
    EXPECT_EQ(completions, QList<qint64>{3});
    EXPECT_TRUE(scanningAtCompletion); // the callback runs before the flag drops
    EXPECT_FALSE(engine.isScanning());
    EXPECT_EQ(ids(engine.advices()), (QStringList{"storage.trash", "storage.caches.scan", "apps.unused"}));
    // 100 from the trash provider and 50 from the unused app. The cache prompt has no impact to
    // add.
    EXPECT_EQ(engine.reclaimableBytes(), 150u);
    EXPECT_EQ(engine.lastScan(), clock->now());
    ASSERT_TRUE(engine.lastResult());
    EXPECT_EQ(engine.lastResult()->label(), "Scan complete");
    EXPECT_EQ(engine.lastResult()->tier(), ui::ActionTier::resolve);
    EXPECT_EQ(engine.lastResult()->value().target(), 3.0);
    EXPECT_EQ(engine.lastResult()->value().unit(), "items");
    EXPECT_EQ(engine.lastResult()->detailText(), core::formatBytes(150) + " potentially reclaimable");
    // Empty lists were refreshed once each; running apps are left out of the unused lookup.
    EXPECT_EQ(diskRefreshes, 1);
    EXPECT_EQ(launchRefreshes, 1);
    // The exclusion uses the app's id, the path of its desktop file, not its name.
    EXPECT_EQ(seenExcluding, QSet<QString>{"/usr/share/applications/Editor.desktop"});
    EXPECT_EQ(seenDays, 60);
}

TEST_F(AdvisorScanTest, TheCacheWaitEndsAfterThirtySeconds) {
    // One entry is enough to make the refresh unnecessary.
    appDisks = {core::AppDiskUsage{"Editor", QUrl::fromLocalFile("/x.desktop"), 1}};
    // With no providers only the cache prompt is left, and the single result needs the singular
    // unit below.
    engine.inputs().storageProviders.clear();
    cacheScanning = true;
    const auto start = clock->steady();
    await(engine.scan());
    // 60 sleeps over 30 seconds are steps of half a second. The scan then goes on although the
    // cache scan still reports itself as running.
    EXPECT_EQ(sleeps, 60);
    EXPECT_EQ(clock->steady() - start, std::chrono::seconds(30));
    EXPECT_EQ(diskRefreshes, 0); // a list was there
    EXPECT_EQ(ids(engine.advices()), QStringList{"storage.caches.scan"});
    EXPECT_EQ(engine.lastResult()->value().unit(), "item");
    EXPECT_EQ(engine.lastResult()->detailText(), core::formatBytes(0) + " potentially reclaimable");

    // A cache scan that ends is not waited for any longer.
    sleeps = 0;
    // Replaces the fixture's sleep and leaves the clock alone, so the wait can end only because
    // the flag changes at the third step.
    engine.inputs().sleep = [this](double, std::function<void()> done) {
        if (++sleeps == 3) cacheScanning = false;
        QTimer::singleShot(0, &engine, std::move(done));
    };
    cacheScanning = true;
    await(engine.scan());
    EXPECT_EQ(sleeps, 3);
    EXPECT_EQ(completions.size(), 2);
}

TEST(AdvisorBootTime, FromTheHostStatistics) {
    auto host = std::make_shared<platform::fake::FakeHostStats>();
    platform::ScopedPort<platform::HostStats> port{host};
    // The fake has no boot time at first, and a 0 is treated the same way: no value, where 0 would
    // otherwise read as a start in 1970.
    EXPECT_FALSE(alerts::bootTime());
    host->boot = 0;
    EXPECT_FALSE(alerts::bootTime());
    host->boot = 1766300000;
    EXPECT_EQ(alerts::bootTime(), QDateTime::fromSecsSinceEpoch(1766300000, Qt::UTC));
}
