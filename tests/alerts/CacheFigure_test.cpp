// The advisor and the disk alert over a real scan of a cache home: they quote what the cleaner listed,
// whatever each item's grade, so neither asks for a scan that has just found something.
#include "../cleanup/CacheFixture.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AdvisorEngine.h"
#include "alerts/AlertCenter.h"
#include "cleanup/LaunchItemsManager.h"
#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "disks/DiskMonitor.h"
#include "hardware/PowerMonitor.h"
#include "hardware/SensorsMonitor.h"

using namespace kestrova;
using core::ReclaimRank;

namespace {

// The factor is 64 bits wide from the start, so 500 * GiB below does not overflow.
constexpr quint64 GiB = 1024ull * 1024 * 1024;

class CacheFigureTest : public test::CacheFixture {};

} // namespace

TEST_F(CacheFigureTest, AdviceAndDiskAlertQuoteEveryListedItem) {
    // Package managers' caches: listed, but each graded slow to rebuild (they download it all again).
    for (const char* n : {"pip", "go-build"}) {
        test::write(home + "/.cache/" + n + "/blob", 60'000);
        test::age(home + "/.cache/" + n, 30);
    }
    // The scan has to finish before the items and the total are read.
    test::await(manager.scan(false));
    // Without any item the loop below would pass without checking anything.
    ASSERT_FALSE(manager.items().isEmpty());
    for (const core::CacheItem& i : manager.items()) EXPECT_NE(i.verdict.rank, ReclaimRank::rebuilds) << qPrintable(i.name);
    const quint64 listed = manager.totalBytes();
    // The two blobs of 60,000 bytes make 120,000, which is the least the total may be.
    ASSERT_GE(listed, 120'000u);

    core::UserDefaults defaults{test::tempRoot() + "/cache-figure-defaults.json"};
    core::SystemMonitor monitor;
    disks::DiskMonitor disk;
    hardware::SensorsMonitor sensors;
    hardware::PowerMonitor power;
    cleanup::LaunchItemsManager launch;
    alerts::AdvisorEngine advisor{monitor, disk, manager, sensors, power, launch};
    // Reads the advisor's input as the constructor wired it, before any is replaced, so the figure
    // has to come from the cache manager itself.
    EXPECT_EQ(advisor.inputs().cacheBytes(), listed);
    const core::Advice advice = alerts::AdvisorEngine::cacheAdvice(advisor.inputs().cacheBytes());
    EXPECT_EQ(advice.id, "storage.caches");
    EXPECT_EQ(advice.impactBytes, listed);

    aiusage::TokenLedger ledger{QString()};
    aiusage::UsageSourceStore sources{defaults};
    aiusage::ProviderUsageMonitor usage{sources};
    alerts::AlertCenter center(monitor, manager, ledger, usage);
    center.setDefaults(&defaults);
    EXPECT_EQ(center.inputs().cacheBytes(), listed);
    // A disk with 490 of 500 GiB used is 98 percent full, which calls for a disk alert whatever
    // the real disk holds.
    core::ResourceSnapshot full;
    full.diskTotalBytes = 500 * GiB;
    full.diskUsedBytes = 490 * GiB;
    full.diskFreeBytes = 10 * GiB;
    // Fixed readings replace the live ones, with no processes and no swapping, so that the disk is
    // what raises the alert. The cache figure is left as wired, since it is under test.
    center.inputs().snapshot = [full] { return full; };
    center.inputs().processes = [] { return QList<core::ProcessSample>{}; };
    center.inputs().swapOutRate = [] { return 0.0; };
    // The centre is not started; this single tick has to be enough to raise the alert.
    center.tick();
    ASSERT_FALSE(center.active().isEmpty());
    // The assertion above makes first() valid here.
    const QString suggestion = center.active().first().suggestion;
    EXPECT_TRUE(suggestion.startsWith("Cache Cleaner already found " + core::formatBytes(listed))) << qPrintable(suggestion);
}
