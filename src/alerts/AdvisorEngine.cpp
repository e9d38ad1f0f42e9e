/*
 * Runs a scan as a chain of callbacks and futures. Missing app sizes are measured, a running cache
 * scan is waited for, missing launch items are loaded, the storage providers run one after
 * another, and a lookup on the work pool leads into the memory and longevity advice. A shared Run
 * carries the promise and the growing list from step to step, while the published members change
 * only once the chain has ended. The services are read through the functions in inputs_, and
 * static builders turn the collected facts into advice.
 */
#include "alerts/AdvisorEngine.h"

#include "cleanup/CacheManager.h"
#include "cleanup/LaunchItemsManager.h"
#include "core/Formatters.h"
#include "core/LifecycleLog.h"
#include "core/Plural.h"
#include "core/SystemMonitor.h"
#include "core/VolumeUse.h"
#include "core/WorkPool.h"
#include "disks/DiskMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "storage/StorageAdvice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <limits>

namespace kestrova::alerts {
using core::Advice;
using core::AdviceAction;
using core::AdviceButton;
using core::AdviceCategory;
using core::AdviceRow;
using core::lifecycle;
using core::ReclaimRank;
using core::ReclaimVerdict;
using storage::AppUsageScanner::UnusedApp;

namespace {

// Caps a size at the largest signed 64-bit value, so a sum that saturated at the quint64 maximum
// stays positive when it is handled as signed.
quint64 clamped(quint64 bytes) {
    return std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max()));
}
QString fileBytes(quint64 bytes) { return core::formatBytes(clamped(bytes)); }
QString memoryBytes(quint64 bytes) { return core::formatMemoryBytes(clamped(bytes)); }
QString number(qint64 n) { return QString::number(n); }

// Counts completed days of 86400 seconds, rounded down: 47 hours give 1. A boot time at or after
// now, as when the clock was set back, gives 0 rather than a negative count.
qint64 wholeDaysSince(const QDateTime& boot, const QDateTime& now) {
    const qint64 seconds = boot.secsTo(now);
    return seconds > 0 ? seconds / 86400 : 0;
}

// Fills the fields shared by the advice built here; impact, verdict, buttons and rows keep their
// defaults until the caller sets them. The id and icon are read as Latin-1.
Advice make(const char* id, AdviceCategory category, const char* icon, QString title, QString detail) {
    Advice a;
    a.id = QLatin1String(id);
    a.category = category;
    a.icon = QLatin1String(icon);
    a.title = std::move(title);
    a.detail = std::move(detail);
    return a;
}

AdviceButton openButton(const char* label, const char* section) {
    return {QLatin1String(label), AdviceAction::openSection(QLatin1String(section))};
}

} // namespace

std::optional<QDateTime> bootTime() {
    const auto seconds = platform::port<platform::HostStats>().bootTime();
    if (!seconds || *seconds <= 0) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
}

// The state of one scan in flight. The callbacks hold it by shared_ptr, so it outlives the call to
// scan(), and its list stays apart from advices_, so readers keep the earlier results until
// publish().
struct AdvisorEngine::Run {
    QPromise<void> promise;
    QList<Advice> list;
};

AdvisorEngine::AdvisorEngine(core::SystemMonitor& monitor, disks::DiskMonitor& disk, cleanup::CacheManager& cache,
                             hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power,
                             cleanup::LaunchItemsManager& launchItems, QObject* parent)
    : QObject(parent), clock_(platform::portShared<platform::Clock>()) {
    // The six services live as long as the container that made this one.
    core::SystemMonitor* m = &monitor;
    disks::DiskMonitor* d = &disk;
    cleanup::CacheManager* c = &cache;
    hardware::SensorsMonitor* s = &sensors;
    hardware::PowerMonitor* p = &power;
    cleanup::LaunchItemsManager* l = &launchItems;

    inputs_.appDisks = [d] { return d->appDisks(); };
    inputs_.refreshAppDisks = [d](std::function<void()> done) { d->refresh(std::move(done)); };
    inputs_.cacheScanning = [c] { return c->isScanning(); };
    // The cleaner's own figure for its scan: every listed item whatever its grade, a nested cache once.
    inputs_.cacheBytes = [c] { return c->totalBytes(); };
    inputs_.launchItems = [l] { return l->items(); };
    inputs_.refreshLaunchItems = [l, this](std::function<void()> done) {
        // A refresh under way is not waited for: the scan goes on with what is listed.
        if (l->isLoading()) {
            done();
            return;
        }
        // Connected before refresh() starts, so a finish signalled during that call is still
        // caught. Single shot, or each later refresh of the launch items would call done again and
        // resume an old scan.
        connect(l, &cleanup::LaunchItemsManager::refreshFinished, this, std::move(done), Qt::SingleShotConnection);
        l->refresh();
    };
    inputs_.storageProviders = {
        [] { return storage::downloadsAdvice(); },
        [] { return storage::derivedDataAdvice(); },
        [] { return storage::trashAdvice(); },
        [] { return storage::deviceBackupsAdvice(); },
    };
    // Captures neither the engine nor a service, because collectOwn() has it called on a pool
    // thread.
    inputs_.unusedApps = [](const QList<core::AppDiskUsage>& apps, const QSet<QString>& excluding, qint64 days) {
        return storage::AppUsageScanner::unusedApps(apps, excluding, days);
    };
    inputs_.snapshot = [m] { return m->snapshot(); };
    inputs_.appUsages = [m] { return m->appUsages(); };
    inputs_.swapOutRate = [m] { return m->swapOutRate(); };
    inputs_.vmReading = [] { return platform::port<platform::HostStats>().vmReading(); };
    inputs_.bootTime = [] { return alerts::bootTime(); };
    inputs_.temperatures = [s] { return s->temperatures(); };
    inputs_.batteryHealth = [p] { return p->batteryHealth(); };
    inputs_.sleep = [this](double seconds, std::function<void()> done) {
        QTimer::singleShot(int(seconds * 1000), this, std::move(done));
    };
    qCDebug(lifecycle).noquote() << "AdvisorEngine constructed";
}

AdvisorEngine::~AdvisorEngine() = default;

// The flag is set before the first step and cleared only in publish(), so it also covers the gaps
// where the chain waits on the main loop. Steps that need no waiting run on within this call.
QFuture<void> AdvisorEngine::scan() {
    if (scanning_) return QtFuture::makeReadyFuture();
    scanning_ = true;
    emit isScanningChanged();
    auto run = std::make_shared<Run>();
    run->promise.start();
    QFuture<void> future = run->promise.future();
    const auto afterDisks = [this, run] { waitForCache(run, 0); };
    if (inputs_.appDisks().isEmpty())
        inputs_.refreshAppDisks(afterDisks);
    else
        afterDisks();
    return future;
}

// Polls by calling itself from the sleep callback, so the main loop keeps running between checks.
// The waited time is counted in steps: after 60 of 0.5 s it is 30, and the scan goes on even if
// the cache is still being scanned.
void AdvisorEngine::waitForCache(std::shared_ptr<Run> run, double waited) {
    // A cache scan under way is waited for, at most 30 s; the scan never starts one itself.
    if (inputs_.cacheScanning() && waited < kCacheWaitLimit) {
        inputs_.sleep(kCacheWaitStep, [this, run, waited] { waitForCache(run, waited + kCacheWaitStep); });
        return;
    }
    const auto afterLaunchItems = [this, run] { collectStorage(run, 0); };
    if (inputs_.launchItems().isEmpty())
        inputs_.refreshLaunchItems(afterLaunchItems);
    else
        afterLaunchItems();
}

// Walks the providers through futures: the continuation of one starts the next, and an index equal
// to the list size ends the walk. With no providers it goes straight to collectOwn().
void AdvisorEngine::collectStorage(std::shared_ptr<Run> run, int index) {
    if (index >= inputs_.storageProviders.size()) {
        collectOwn(run);
        return;
    }
    // With this as the context the continuation runs in the engine's thread, so the list needs no
    // lock, and it does not run once the engine is destroyed.
    inputs_.storageProviders[index]().then(this, [this, run, index](std::optional<Advice> advice) {
        if (advice) run->list << *advice;
        collectStorage(run, index + 1);
    });
}

void AdvisorEngine::collectOwn(std::shared_ptr<Run> run) {
    run->list << cacheAdvice(inputs_.cacheBytes());

    // Running apps are never listed as unused: their entries, as the sampler grouped them.
    QSet<QString> running;
    for (const core::AppUsage& app : inputs_.appUsages())
        if (app.bundleURL) running.insert(app.bundleURL->path());
    // The pool thread gets copies of what it needs, so it does not touch inputs_. The memory and
    // sensor figures are read in the continuation instead, after the lookup and close to
    // publishing.
    const QList<core::AppDiskUsage> apps = inputs_.appDisks();
    const auto lookup = inputs_.unusedApps;
    QtConcurrent::run(core::workPool(), [lookup, apps, running] { return lookup(apps, running, kUnusedDays); })
        .then(this, [this, run](QList<UnusedApp> unused) {
            if (auto advice = unusedAppsAdvice(unused)) run->list << *advice;

            MemoryFacts memory;
            memory.snapshot = inputs_.snapshot();
            memory.apps = inputs_.appUsages();
            memory.swapOutRate = inputs_.swapOutRate();
            memory.launchItems = inputs_.launchItems();
            memory.ownPid = qint32(QCoreApplication::applicationPid());
            run->list << memoryAdvice(memory);

            LongevityFacts longevity;
            longevity.battery = inputs_.batteryHealth();
            longevity.vm = inputs_.vmReading();
            longevity.bootTime = inputs_.bootTime();
            longevity.now = clock_->now();
            longevity.snapshot = memory.snapshot;
            longevity.temperatures = inputs_.temperatures();
            run->list << longevityAdvice(longevity);
            publish(run);
        });
}

// The order matters to listeners. List and time are both stored before the first signal, so a slot
// on advicesChanged already reads the new lastScan. finishScan() counts advices_ and so needs the
// moved list. The flag falls before the promise finishes, so code waiting on the future can start
// another scan at once.
void AdvisorEngine::publish(std::shared_ptr<Run> run) {
    sortAdvices(run->list);
    advices_ = std::move(run->list);
    lastScan_ = clock_->now();
    emit advicesChanged();
    emit lastScanChanged();
    finishScan();
    scanning_ = false;
    emit isScanningChanged();
    run->promise.finish();
}

// The hook runs before lastResult_ is replaced, so it still finds the previous outcome there. The
// count covers the whole list, the bytes only storage and apps: caches of 3 GB and idle apps
// holding 2 GB make 2 items with 3 GB reclaimable.
void AdvisorEngine::finishScan() {
    const qint64 count = advices_.size();
    if (onScanCompleted) onScanCompleted(count);
    lastResult_ = ui::ActionOutcome::make(
        ui::ActionTier::resolve, QStringLiteral("Scan complete"),
        ui::ActionValue::makeCounting(double(count), count == 1 ? QStringLiteral("item") : QStringLiteral("items"), 0),
        fileBytes(reclaimableBytes()) + QStringLiteral(" potentially reclaimable"));
    emit lastResultChanged();
}

quint64 AdvisorEngine::reclaimableBytes(const QList<Advice>& advices) {
    quint64 sum = 0;
    for (const Advice& a : advices) {
        // The idle apps advice carries an impact too, but that is memory, not disk space, so its
        // category is left out.
        if ((a.category == AdviceCategory::storage || a.category == AdviceCategory::apps) && a.impactBytes) {
            const quint64 add = *a.impactBytes;
            // The sum sticks at the maximum instead of wrapping. When it is 10 short of the
            // maximum, adding 10 reaches it exactly, and adding 11 takes the other branch and
            // gives the same value.
            sum = add > std::numeric_limits<quint64>::max() - sum ? std::numeric_limits<quint64>::max() : sum + add;
        }
    }
    return sum;
}

void AdvisorEngine::sortAdvices(QList<Advice>& advices) {
    // Categories follow their enum values, so reordering the enum reorders the published list. A
    // missing impact ranks with zero: none, 5, 0, 9 become 9, 5, none, 0, the last two in their
    // old order.
    std::stable_sort(advices.begin(), advices.end(), [](const Advice& a, const Advice& b) {
        if (a.category != b.category) return int(a.category) < int(b.category);
        return a.impactBytes && *a.impactBytes > b.impactBytes.value_or(0);
    });
}

// A total of zero, whatever the reason, gives an invitation to scan under its own id. It has no
// impact or verdict, so it adds nothing to the reclaimable sum and sorts behind storage advice
// with a size.
Advice AdvisorEngine::cacheAdvice(quint64 total) {
    const QString cleaner = QStringLiteral("Cache Cleaner");
    if (total > 0) {
        Advice a = make("storage.caches", AdviceCategory::storage, "trash",
                        QStringLiteral("Reclaimable caches (") + fileBytes(total) + QStringLiteral(")"),
                        QStringLiteral("The last ") + cleaner +
                            QStringLiteral(" scan found cached files apps can rebuild. Review them there — you "
                                           "pick what goes, and it goes to the Trash."));
        a.impactBytes = total;
        a.verdict = ReclaimVerdict{ReclaimRank::rebuilds,
                                   cleaner + QStringLiteral(" grades every item individually before anything moves.")};
        a.buttons = {openButton("Open Cache Cleaner", "cache")};
        return a;
    }
    Advice a = make("storage.caches.scan", AdviceCategory::storage, "magnifyingglass",
                    QStringLiteral("Scan caches for reclaimable space"),
                    QStringLiteral("App and browser caches often hold gigabytes of rebuildable files. Run the ") +
                        cleaner + QStringLiteral(" scan to see what's there before deciding."));
    a.buttons = {openButton("Open Cache Cleaner", "cache")};
    return a;
}

// The title and the total cover all apps given, while the rows stop at kUnusedRowLimit: 20 apps
// show as 20 in the title with 12 rows beneath. The rows keep the order of the list passed in,
// since nothing here sorts it.
std::optional<Advice> AdvisorEngine::unusedAppsAdvice(const QList<UnusedApp>& apps) {
    if (apps.isEmpty()) return std::nullopt;
    const qint64 n = apps.size();
    quint64 total = 0;
    for (const UnusedApp& app : apps) total += app.sizeBytes;
    Advice a = make(
        "apps.unused", AdviceCategory::apps, "square.grid.3x3.slash",
        number(n) + QStringLiteral(" app") + core::pluralSuffix(n) + QStringLiteral(" not opened in over ") +
            QStringLiteral("2") + QStringLiteral(" months"),
        QStringLiteral("Based on the desktop's last-opened record (running apps are never listed). Together they "
                       "occupy ") +
            fileBytes(total) + QStringLiteral(". ") + QStringLiteral("\"Uninstall…\"") + QStringLiteral(" opens ") +
            QStringLiteral("Uninstaller") +
            QStringLiteral(" so you can review each app's leftovers first — nothing is removed without you "
                           "checking it."));
    a.impactBytes = total;
    a.buttons = {openButton("Open Uninstaller", "uninstall")};
    a.verdict = ReclaimVerdict{ReclaimRank::holdsState,
                               QStringLiteral("Apps you installed. They redownload, but their settings, licences "
                                              "and saved data do not come with them.")};
    for (const UnusedApp& app : apps.mid(0, kUnusedRowLimit)) {
        AdviceRow row;
        row.id = app.bundleURL.path();
        row.title = app.name;
        row.subtitle = app.lastUsed ? QStringLiteral("Last opened ") + core::formatRelativeTimeFull(app.lastUsed)
                                    : QStringLiteral("No record of being opened");
        row.bytes = app.sizeBytes;
        row.buttons = {AdviceButton{QStringLiteral("Uninstall…"), AdviceAction::uninstall(app.bundleURL.path())},
                       AdviceButton{QStringLiteral("Reveal"), AdviceAction::reveal(app.bundleURL)}};
        row.verdict = ReclaimVerdict{ReclaimRank::holdsState,
                                     QStringLiteral("An installed app and whatever it saved. Reinstalling gives you "
                                                    "the app back, not its settings or licence.")};
        a.rows << row;
    }
    return a;
}

// Gives up to three entries, for idle apps, startup agents and pressure, each tested on its own. A
// total of zero ends all three, and that also keeps the percentage in the rows from dividing by
// zero.
QList<Advice> AdvisorEngine::memoryAdvice(const MemoryFacts& f) {
    QList<Advice> out;
    const quint64 total = f.snapshot.totalMemoryBytes;
    if (total == 0) return out; // no sample yet

    // Idle apps: almost no CPU but at least a sixteenth of memory (never under 1 GiB).
    const quint64 threshold = std::max<quint64>(total, 17179869184ull) / 16;
    QList<core::AppUsage> idle;
    for (const core::AppUsage& app : f.apps) {
        if (!app.bundleURL || app.pids.contains(f.ownPid)) continue;
        if (app.cpu < 5.0 && app.memoryBytes >= threshold) idle << app;
    }
    if (!idle.isEmpty()) {
        std::stable_sort(idle.begin(), idle.end(), [](const core::AppUsage& a, const core::AppUsage& b) {
            return a.memoryBytes > b.memoryBytes;
        });
        // The cut follows the sort, so the largest apps stay, and the sum follows the cut, so the
        // title states what the listed rows hold together.
        idle = idle.mid(0, kIdleRowLimit);
        quint64 sum = 0;
        for (const core::AppUsage& app : idle) sum += app.memoryBytes;
        Advice a = make("memory.idlehogs", AdviceCategory::memory, "moon.zzz",
                        QStringLiteral("Idle apps holding ") + memoryBytes(sum),
                        QStringLiteral("These apps are using almost no CPU but keep large amounts of memory "
                                       "reserved. Quitting the ones you're not using frees RAM immediately and "
                                       "reduces swap pressure. Quits are normal quits — each app can save its "
                                       "work."));
        a.impactBytes = sum;
        for (const core::AppUsage& app : idle) {
            AdviceRow row;
            row.id = app.id;
            row.title = app.name;
            row.subtitle = QString::asprintf("%.1f%%", double(app.memoryBytes) / double(total) * 100.0) +
                           QStringLiteral(" of RAM, nearly idle");
            row.bytes = app.memoryBytes;
            QList<qint64> pids;
            for (qint32 pid : app.pids) pids << pid;
            // The start times travel with the pids, because the system can give a pid to another
            // process once the app has exited.
            row.buttons = {AdviceButton{QStringLiteral("Quit"), AdviceAction::quit(app.name, pids, app.startTimes)}};
            a.rows << row;
        }
        out << a;
    }

    qint64 agents = 0;
    for (const core::LaunchItem& item : f.launchItems) {
        // The kind is matched as a substring in either case, so both "agent" and "User Agent"
        // count. Items that are not loaded are left out, and nine matches still give no advice.
        if (item.isLoaded && item.origin != core::LaunchItemOrigin::system &&
            item.kind.contains(QLatin1String("agent"), Qt::CaseInsensitive))
            ++agents;
    }
    if (agents >= 10) {
        Advice a = make("memory.startup", AdviceCategory::memory, "bolt",
                        number(agents) + QStringLiteral(" startup items are enabled"),
                        QStringLiteral("Each launch agent starts a background process at login and holds memory "
                                       "from then on. Review the list and disable the ones you don't recognize "
                                       "needing — disabling is reversible with one click. The system's own "
                                       "services are not counted here; they are not yours to turn off."));
        a.buttons = {openButton("Review Startup Items", "startup")};
        out << a;
    }

    // Either sign is enough: a level above 1, or swapping out faster than 2097152 bytes (2 MiB)
    // per second. The entry has no impact, so sorting leaves it behind the idle apps.
    if (f.snapshot.pressureLevel > 1 || f.swapOutRate > kSwapOutLimit) {
        Advice a = make("memory.pressure", AdviceCategory::memory, "gauge.high",
                        QStringLiteral("Memory pressure is elevated right now"),
                        QStringLiteral("Linux is compressing memory or writing to swap. The Memory tab ranks apps "
                                       "by the RAM they're holding, and shows how much swap is in use — quitting "
                                       "the biggest holders you aren't using is what relieves the pressure."));
        a.buttons = {openButton("Show Memory Use", "memory")};
        out << a;
    }
    return out;
}

// Each check stands alone and is skipped when its reading is absent, so a computer without a
// battery still gets the rest. No entry here sets impactBytes, so the stable sort keeps the order
// of the checks.
QList<Advice> AdvisorEngine::longevityAdvice(const LongevityFacts& f) {
    QList<Advice> out;
    if (f.battery) {
        // Only the ratio counts: 4000 of 5000 gives 80, which is not below 80 and gets the ageing
        // text, while 3900 gives 78 and the replacement text.
        const double health = f.battery->designCapacity > 0
                                  ? double(f.battery->currentCapacity) / double(f.battery->designCapacity) * 100.0
                                  : 0.0;
        Advice a = make(
            "longevity.battery", AdviceCategory::longevity, "battery.75percent",
            QStringLiteral("Battery holds ") + QString::asprintf("%.0f%%", health) +
                QStringLiteral(" of its original capacity"),
            number(f.battery->cycleCount) + QStringLiteral(" charge cycles so far. ") +
                (health < 80 ? QStringLiteral("Below 80% a battery is generally considered ready for service. Runtime "
                                              "will be noticeably shorter; a battery replacement restores it and is "
                                              "far cheaper than a new computer.")
                             : QStringLiteral("Batteries age with charge cycles and heat. Keeping the computer cool "
                                              "and avoiding constant 0–100% cycles slows the decline.")));
        a.impactLabel = number(f.battery->cycleCount) + QStringLiteral(" cycles");
        out << a;
    }

    if (f.vm) {
        quint64 written = 0;
        // A product beyond 64 bits is pinned at the maximum and still passes the limit, where a
        // wrapped one could fall below it. With pages of 4096 bytes, 1310720 of them make exactly
        // 5 GiB and stay silent; one more gives the advice.
        if (__builtin_mul_overflow(f.vm->swapouts, f.vm->pageSize, &written))
            written = std::numeric_limits<quint64>::max();
        if (written > kSwapWearLimit) {
            QString detail = QStringLiteral("Swap writes are SSD wear, and in many computers the SSD can't be "
                                            "replaced. Freeing memory (see the memory suggestions above) directly "
                                            "reduces this");
            if (f.bootTime) {
                // At least one day is shown, so a boot three hours ago reads as 1 day. Without a
                // boot time the sentence simply ends without the period.
                const qint64 days = std::max<qint64>(1, wholeDaysSince(*f.bootTime, f.now));
                detail += QStringLiteral(" — this figure accumulated over ") + number(days) + QStringLiteral(" day") +
                          core::pluralSuffix(days);
            }
            detail += QStringLiteral(".");
            Advice a = make("longevity.swapwear", AdviceCategory::longevity, "internaldrive.badge.exclamationmark",
                            fileBytes(written) + QStringLiteral(" written to swap since last boot"), detail);
            a.buttons = {openButton("Show Memory Use", "memory")};
            out << a;
        }
    }

    // The total is tested first, so a snapshot without disk figures gives no advice. A used
    // fraction of 0.86 leaves 0.14 and triggers it, 0.80 does not.
    if (f.snapshot.diskTotalBytes > 0 && 1.0 - core::volumeUsedFraction(f.snapshot) < 0.15) {
        Advice a = make("longevity.diskfree", AdviceCategory::longevity, "externaldrive.badge.minus",
                        QStringLiteral("Less than 15% of the disk is free"),
                        QStringLiteral("SSDs spread writes across free blocks; with little free space the same "
                                       "cells get rewritten repeatedly, wearing faster and slowing down. The "
                                       "storage suggestions above are the safe way to win space back."));
        a.buttons = {openButton("Open Cache Cleaner", "cache")};
        out << a;
    }

    if (!f.temperatures.isEmpty()) {
        // Taking the first element is valid only because the list was found not empty. The strict
        // comparison keeps the earlier of two equal readings, and 90 itself is not yet hot.
        const core::SensorReading* hottest = &f.temperatures.first();
        for (const core::SensorReading& r : f.temperatures)
            if (r.value > hottest->value) hottest = &r;
        if (hottest->value > 90) {
            Advice a = make("longevity.thermal", AdviceCategory::longevity, "thermometer.high",
                            QStringLiteral("Running hot: ") + hottest->name + QStringLiteral(" at ") +
                                QString::asprintf("%.0f°C", hottest->value),
                            QStringLiteral("Sustained heat ages the battery and every other component. Check that "
                                           "vents aren't blocked, and see which app is burning CPU — cooling the "
                                           "workload is the fix, not the fans."));
            a.buttons = {openButton("Show Processes", "cpu")};
            out << a;
        }
    }

    if (f.bootTime) {
        const qint64 days = wholeDaysSince(*f.bootTime, f.now);
        // Days are whole here, so 20 days and 23 hours count as 20 and stay silent. From 21 on the
        // plural in the texts is right without a suffix check.
        if (days >= 21) {
            Advice a = make("longevity.uptime", AdviceCategory::longevity, "arrow.clockwise.circle",
                            QStringLiteral("No restart in ") + number(days) + QStringLiteral(" days"),
                            QStringLiteral("Long uptimes let leaked memory and stale caches accumulate, which raises "
                                           "swap pressure. An occasional restart (save your work first) gives the "
                                           "system a clean slate."));
            a.impactLabel = number(days) + QStringLiteral(" days");
            out << a;
        }
    }
    return out;
}

} // namespace kestrova::alerts
