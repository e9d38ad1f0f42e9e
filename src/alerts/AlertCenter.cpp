/*
 * Turns readings of CPU, memory, disk, swap, AI spend and the program's own health into a list of
 * open alerts, and posts desktop notifications for newly opened ones. The timer leads to tick(),
 * sometimes after a process sweep. tick() runs the six checks, drops snoozed results, sorts the
 * rest, publishes them through setActive() and then notifies. The checks read the list published
 * by the previous evaluation to decide how far a figure must fall before an alert closes, so that
 * list has to stay in place until all of them have run. Snoozes and notification times are kept by
 * alert identifier.
 */
#include "alerts/AlertCenter.h"

#include "aiusage/AIBudget.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "cleanup/CacheManager.h"
#include "core/Formatters.h"
#include "core/LifecycleLog.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "core/VolumeUse.h"
#include "platform/Clock.h"
#include "platform/NotificationAuthority.h"
#include "platform/Port.h"
#include "platform/UserNotifications.h"

#include <algorithm>
#include <cmath>

namespace kestrova::alerts {
using core::lifecycle;
using Resource = ResourceAlert::Resource;
using Severity = ResourceAlert::Severity;
using Mitigation = ResourceAlert::Mitigation;

namespace {

QString percentText(double value) { return QString::asprintf("%.1f%%", value); }

// The first entry with the largest figure: a later one has to be strictly larger.
template <class Figure>
std::optional<core::ProcessSample> largest(const QList<core::ProcessSample>& processes, Figure figure) {
    std::optional<core::ProcessSample> best;
    for (const core::ProcessSample& p : processes)
        if (!best || figure(p) > figure(*best)) best = p;
    return best;
}

} // namespace

AlertCenter::AlertCenter(core::SystemMonitor& monitor, cleanup::CacheManager& cache, aiusage::TokenLedger& ledger,
                         aiusage::ProviderUsageMonitor& providerUsage, QObject* parent)
    : QObject(parent),
      clock_(platform::portShared<platform::Clock>()),
      authority_(platform::portShared<platform::NotificationAuthority>()),
      notifications_(platform::portShared<platform::UserNotifications>()) {
    // The four services live as long as the container that made this one.
    core::SystemMonitor* m = &monitor;
    // The readers capture plain pointers by value, so they do not depend on the constructor's
    // parameters once it has returned.
    inputs_.snapshot = [m] { return m->snapshot(); };
    inputs_.processes = [m] { return m->processes(); };
    inputs_.swapOutRate = [m] { return m->swapOutRate(); };
    inputs_.samplesTotalsOnly = [m] { return m->processDetail() == core::ProcessDetail::totals; };
    inputs_.refreshProcesses = [m, this](std::function<void()> then) {
        // A pass already under way ends with the same signal, so waiting for it is as good.
        connect(m, &core::SystemMonitor::passFinished, this, std::move(then), Qt::SingleShotConnection);
        m->refreshProcesses();
    };
    cleanup::CacheManager* c = &cache;
    // The cleaner's own figure for its scan: every listed item whatever its grade, a nested cache once.
    inputs_.cacheBytes = [c] { return c->totalBytes(); };
    aiusage::TokenLedger* l = &ledger;
    inputs_.ledgerToday = [l] { return l->todayCost(); };
    inputs_.ledgerMonth = [l] { return l->monthCost(); };
    aiusage::ProviderUsageMonitor* p = &providerUsage;
    inputs_.providerToday = [p] { return p->todayCost(); };
    inputs_.providerMonth = [p] { return p->monthCost(); };
    inputs_.hasProviderAccounts = [p] { return !p->sources().providers().isEmpty(); };

    // A coarse timer may be off by about 5 percent, roughly half a second in ten, which lets the
    // system group wake-ups. Nothing here counts on exact spacing: snoozes and notification gaps
    // are measured with the clock.
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &AlertCenter::timerFired);
    qCDebug(lifecycle).noquote() << "AlertCenter constructed";
}

AlertCenter::~AlertCenter() = default;

core::UserDefaults& AlertCenter::store() const { return defaults_ ? *defaults_ : core::UserDefaults::standard(); }

QDateTime AlertCenter::now() const { return clock_->now(); }

// Settings, read anew on every use.

bool AlertCenter::alertsEnabled() const { return store().boolValue(QStringLiteral("alertsEnabled")).value_or(true); }

bool AlertCenter::alertNotificationsEnabled() const {
    return store().boolValue(QStringLiteral("alertNotificationsEnabled")).value_or(true);
}

// An unset, zero or negative setting falls back to 80, so a stored 0 does not put every reading
// above the level.
double AlertCenter::warnLevel() const {
    const double w = store().doubleValue(QStringLiteral("alertWarnPercent")).value_or(0);
    return w > 0 ? w : 80;
}

// Keeps the critical level at least 3 points above the warning level, whatever is stored. With a
// warning level of 95 and no critical setting the result is max(92, 98) = 98; with the defaults it
// is max(92, 83) = 92.
double AlertCenter::levels() const {
    const double c = store().doubleValue(QStringLiteral("alertCritPercent")).value_or(0);
    return std::max(c > 0 ? c : 92, warnLevel() + 3);
}

AlertCenter::Budgets AlertCenter::budgets() const {
    // Unset, zero and negative values all become the fallback. For the two budgets that is 0,
    // which checkAISpend() takes as no budget; the warning share falls back to 80 percent and is
    // returned as the fraction 0.8.
    const auto positive = [this](const char* key, double fallback) {
        const double v = store().doubleValue(QLatin1String(key)).value_or(0);
        return v > 0 ? v : fallback;
    };
    return {positive("aiDailyBudget", 0), positive("aiMonthlyBudget", 0), positive("aiBudgetWarnPercent", 80) / 100};
}

// Lifecycle.

void AlertCenter::start(double seconds) {
    timer_.stop();
    // What the desktop allows now; only an answer to a request changes the settings' status text.
    QPointer<AlertCenter> self = this;
    authority_->requestAuthorization([self](bool granted) {
        if (self) self->notificationsAuthorized_ = granted;
    });
    // Zero, negative, infinite and NaN intervals become 10 seconds. Others are rounded to whole
    // milliseconds, so 2.5 becomes 2500.
    const double interval = std::isfinite(seconds) && seconds > 0 ? seconds : 10;
    timer_.start(static_cast<int>(std::llround(interval * 1000)));
    qCDebug(lifecycle).noquote() << "AlertCenter start" << seconds;
}

void AlertCenter::timerFired() {
    // A sweep that the previous evaluation waits for is not asked for twice.
    if (evaluating_) return;
    // A sweep is worth its cost only when a check is likely to name an app and the sampler is not
    // already listing processes. Otherwise the evaluation runs at once.
    if (alertsEnabled() && inputs_.samplesTotalsOnly() && needsProcessDetail()) {
        // Set before the request and cleared before tick(), so the flag covers just the wait.
        // Timer firings during the wait are skipped, not queued.
        evaluating_ = true;
        QPointer<AlertCenter> self = this;
        inputs_.refreshProcesses([self] {
            if (!self) return;
            self->evaluating_ = false;
            self->tick();
        });
        return;
    }
    tick();
}

// Guesses from the cheap totals whether the coming evaluation may raise a CPU, memory or swapping
// alert, whose advice names the largest process. Disk, AI spend and health never use the process
// list and are not considered.
bool AlertCenter::needsProcessDetail() const {
    // The same 5 points that severity() grants an open alert. With a warning level of 80, an alert
    // still open at 76 percent gets a process list too. Change both together.
    const double t = warnLevel() - 5;
    const core::ResourceSnapshot s = inputs_.snapshot();
    if (s.totalCPU >= t) return true;
    // Without a memory total no percentage can be formed, so pressure alone decides in the other
    // branch.
    if (s.totalMemoryBytes != 0) {
        if (double(s.usedMemoryBytes) / double(s.totalMemoryBytes) * 100 >= t || s.pressureLevel >= 2) return true;
    } else if (s.pressureLevel >= 2) {
        return true;
    }
    return inputs_.swapOutRate() > kSwapOutLimit;
}

void AlertCenter::tick() {
    if (!alertsEnabled()) {
        // Switching alerts off clears the banners at the next evaluation. The checks are not run
        // at all, so their counters stand still meanwhile.
        if (!active_.isEmpty()) setActive({});
        return;
    }
    const core::ResourceSnapshot s = inputs_.snapshot();
    QList<ResourceAlert> raised;
    // All six checks run on each evaluation, in this order, even when earlier ones have raised
    // something. The CPU and swap checks count consecutive evaluations, so skipping one would
    // distort its count.
    for (auto alert : {checkCPU(s), checkMemory(s), checkDisk(s), checkSwap(s), checkAISpend(), checkHealth()})
        if (alert) raised.append(*alert);

    const QDateTime at = now();
    // Snoozes go by identifier, and most identifiers include the severity: snoozing "cpu.warning"
    // does not hide "cpu.critical". At the exact end of the snooze the alert is let through again.
    raised.removeIf([&](const ResourceAlert& a) {
        const auto until = snoozedUntil_.constFind(a.id);
        return until != snoozedUntil_.constEnd() && *until > at;
    });
    // A stable sort keeps the order of the checks within one severity, so banners of equal rank do
    // not swap places between evaluations.
    std::stable_sort(raised.begin(), raised.end(), [](const ResourceAlert& a, const ResourceAlert& b) {
        return int(a.severity) > int(b.severity);
    });

    // Taken before setActive() replaces the list; afterwards nothing would look new. A change from
    // "memory.warning" to "memory.critical" counts as new, since the identifier differs.
    QSet<QString> before;
    for (const ResourceAlert& a : active_) before.insert(a.id);
    setActive(raised);
    // Notifications follow publication, so alert() already finds an identifier by the time its
    // notification is posted.
    for (const ResourceAlert& a : raised)
        if (!before.contains(a.id)) notify(a);
}

bool AlertCenter::hasActive(Resource resource) const {
    return std::any_of(active_.cbegin(), active_.cend(), [resource](const ResourceAlert& a) { return a.resource == resource; });
}

// Grades a percentage with some slack, so a figure hovering at a limit does not open and close its
// alert repeatedly. With levels 80 and 92, a warning opens at 80 and holds down to 75; a critical
// alert opens at 92 and holds down to 87, then becomes a warning. A snoozed alert is not in the
// active list, so it gets no slack.
std::optional<Severity> AlertCenter::severity(Resource resource, double value) const {
    double hw = 0, hc = 0;
    const auto open = std::find_if(active_.cbegin(), active_.cend(),
                                   [resource](const ResourceAlert& a) { return a.resource == resource; });
    if (open != active_.cend()) {
        hw = 5;
        // Only an open critical alert eases the critical level. An open warning still has to reach
        // the full level to be raised to critical.
        hc = open->severity == Severity::critical ? 5 : 0;
    }
    // Critical is tested first because a value that high passes the warning test as well.
    if (value >= levels() - hc) return Severity::critical;
    if (value >= warnLevel() - hw) return Severity::warning;
    return std::nullopt;
}

// The checks.

std::optional<ResourceAlert> AlertCenter::checkCPU(const core::ResourceSnapshot& s) {
    // Has to match the warning limit in severity(), including its 5 points of slack; otherwise the
    // count could restart while the alert should stay open.
    const double threshold = hasActive(Resource::cpu) ? warnLevel() - 5 : warnLevel();
    // Written as a negated comparison so that a NaN reading also counts as not hot and resets the
    // run.
    if (!(s.totalCPU >= threshold)) {
        hotCPUChecks_ = 0;
        return std::nullopt;
    }
    hotCPUChecks_ += 1;
    // Short bursts are ignored: readings of 85, 85 and 85 raise the alert on the third, while 85,
    // 70, 85 starts over. The count is not reset once the alert is open, so it stays open without
    // a new wait.
    if (hotCPUChecks_ < 3) return std::nullopt;
    const auto sev = severity(Resource::cpu, s.totalCPU);
    if (!sev) return std::nullopt;

    ResourceAlert a;
    a.resource = Resource::cpu;
    a.severity = *sev;
    const auto busiest = largest(inputs_.processes(), [](const core::ProcessSample& p) { return p.cpu; });
    // One process is blamed only above 50 percent. An empty process list also ends in the general
    // advice.
    if (busiest && busiest->cpu > 50) {
        a.suggestion = busiest->name + QStringLiteral(" alone is using ") + percentText(busiest->cpu) +
                       QStringLiteral(". Quitting it (a normal quit — it can save its work) should bring CPU back down.");
        a.mitigation = Mitigation::quitApp(busiest->name, busiest->listed());
        a.actionLabel = QStringLiteral("Quit ") + busiest->name;
    } else {
        a.suggestion = QStringLiteral("No single app dominates; several are busy at once. Review the process list and "
                                      "quit the ones you're not using.");
        a.mitigation = Mitigation::openSection(QStringLiteral("cpu"));
        a.actionLabel = QStringLiteral("Show Processes");
    }
    a.id = QStringLiteral("cpu.") + severityName(*sev);
    a.title = *sev == Severity::critical ? QStringLiteral("CPU is maxed out") : QStringLiteral("CPU is running hot");
    a.message = QStringLiteral("Sustained ") + percentText(s.totalCPU) +
                QStringLiteral(" CPU load. The computer may feel slow and fans may spin up.");
    return a;
}

std::optional<ResourceAlert> AlertCenter::checkMemory(const core::ResourceSnapshot& s) {
    if (s.totalMemoryBytes == 0) return std::nullopt;
    // Used is what Linux cannot hand back on demand: MemTotal − MemAvailable, as the sampler reads it.
    const quint64 used = s.usedMemoryBytes;
    const double percent = double(used) / double(s.totalMemoryBytes) * 100;
    std::optional<Severity> sev = severity(Resource::memory, percent);
    // Pressure can raise the grade from the percentage but not lower it. At 60 percent used, level
    // 2 or 3 gives a warning and level 4 a critical alert; at 95 percent the alert is critical
    // even at level 0.
    if (s.pressureLevel > 3)
        sev = Severity::critical;
    else if (s.pressureLevel >= 2 && !sev)
        sev = Severity::warning;
    if (!sev) return std::nullopt;

    ResourceAlert a;
    a.resource = Resource::memory;
    a.severity = *sev;
    const auto biggest = largest(inputs_.processes(), [](const core::ProcessSample& p) { return p.memoryBytes; });
    // A process must hold more than a tenth of all memory before quitting it is suggested, for
    // example over 1.6 GB of 16 GB.
    if (biggest && biggest->memoryBytes > s.totalMemoryBytes / 10) {
        a.suggestion = biggest->name + QStringLiteral(" is holding ") + core::formatMemoryBytes(biggest->memoryBytes) +
                       QStringLiteral(". Quitting it (a normal quit, so it can save first) frees the most memory in one step.");
        a.mitigation = Mitigation::quitApp(biggest->name, biggest->listed());
        a.actionLabel = QStringLiteral("Quit ") + biggest->name;
    } else {
        a.suggestion = QStringLiteral("Close apps and windows you're not using — browsers with many tabs are the usual culprits.");
        a.mitigation = Mitigation::openSection(QStringLiteral("memory"));
        a.actionLabel = QStringLiteral("Show Memory Use");
    }
    a.id = QStringLiteral("memory.") + severityName(*sev);
    a.title = *sev == Severity::critical ? QStringLiteral("Memory pressure is critical") : QStringLiteral("Memory is filling up");
    a.message = core::formatMemoryBytes(used) + QStringLiteral(" of ") + core::formatMemoryBytes(s.totalMemoryBytes) +
                QStringLiteral(" is committed to apps and the system (") + percentText(percent) +
                QStringLiteral("), and cannot be handed back on demand.");
    if (s.swapUsedBytes > 0)
        a.message += QStringLiteral(" Linux has moved ") + core::formatMemoryBytes(s.swapUsedBytes) +
                     QStringLiteral(" to swap on disk to keep up.");
    return a;
}

std::optional<ResourceAlert> AlertCenter::checkDisk(const core::ResourceSnapshot& s) {
    if (s.diskTotalBytes == 0) return std::nullopt;
    const double percent = core::volumeUsedFraction(s) * 100; // as df's Use%
    const auto sev = severity(Resource::disk, percent);
    if (!sev) return std::nullopt;
    // Free is what can still be written (df's Avail): the blocks a filesystem keeps for root are not.
    const quint64 unused = s.diskUsedBytes > s.diskTotalBytes ? 0 : s.diskTotalBytes - s.diskUsedBytes;
    const quint64 free = std::min(s.diskFreeBytes, unused);
    Severity level = Severity::warning;
    // The percentage alone would alarm on large disks that still have ample room, so free space
    // has a say. At 95 percent used, 15 GiB free is critical, 30 GiB is a warning and 200 GiB
    // raises nothing. A disk graded only as a warning stays one even below 20 GiB.
    if (*sev == Severity::critical && free < kDiskCriticalFree)
        level = Severity::critical;
    else if (free >= kDiskWarnFree)
        return std::nullopt;

    ResourceAlert a;
    a.resource = Resource::disk;
    a.severity = level;
    QString purgeable;
    // Mentioned only above 1 GiB; otherwise the text stays empty and the message ends without it.
    if (s.diskPurgeableBytes > 1073741824)
        purgeable = QLatin1Char(' ') + core::formatBytes(s.diskPurgeableBytes) +
                    QStringLiteral(" of that is space the system would purge to make room, so “df” will report less.");
    const quint64 caches = inputs_.cacheBytes();
    if (caches > 0)
        a.suggestion = QStringLiteral("Cache Cleaner") + QStringLiteral(" already found ") + core::formatBytes(caches) +
                       QStringLiteral(" of reclaimable caches — review and trash them, then empty the Trash. ") +
                       QStringLiteral("Uninstaller") + QStringLiteral(" can clear unused apps and their leftovers.");
    else
        a.suggestion = QStringLiteral("Run the ") + QStringLiteral("Cache Cleaner") +
                       QStringLiteral(" scan to find reclaimable space, empty the Trash, and use ") +
                       QStringLiteral("Uninstaller") +
                       QStringLiteral(" to uninstall apps you no longer need. Everything Kestrova removes goes to the "
                                      "Trash first, so it's recoverable.");
    a.id = QStringLiteral("disk.") + severityName(level);
    a.title = level == Severity::critical ? QStringLiteral("Startup disk is almost full")
                                          : QStringLiteral("Startup disk is getting full");
    a.message = QStringLiteral("Only ") + core::formatBytes(free) + QStringLiteral(" free of ") +
                core::formatBytes(s.diskTotalBytes) +
                QStringLiteral(". The system needs free space for swap and updates; running out can freeze the system.") +
                purgeable;
    a.mitigation = Mitigation::openSection(QStringLiteral("cache"));
    a.actionLabel = QStringLiteral("Open Cache Cleaner");
    return a;
}

std::optional<ResourceAlert> AlertCenter::checkSwap(const core::ResourceSnapshot& s) {
    const double rate = inputs_.swapOutRate();
    // The count is updated before any return, so it follows each evaluation. A single reading at
    // or below 2 MiB per second ends the run.
    if (rate > kSwapOutLimit)
        hotSwapChecks_ += 1;
    else
        hotSwapChecks_ = 0;
    const bool heavy = hotSwapChecks_ >= 3;
    Severity level = Severity::warning;
    // Heavy means three evaluations in a row above the rate limit. Heavy with more than 6 GiB
    // swapped is critical, heavy with less is a warning, and more than 6 GiB without heavy writing
    // is also a warning. With neither there is no alert.
    if (heavy)
        level = s.swapUsedBytes > kSwapUsedLimit ? Severity::critical : Severity::warning;
    else if (!(s.swapUsedBytes > kSwapUsedLimit))
        return std::nullopt;

    ResourceAlert a;
    a.resource = Resource::swap;
    a.severity = level;
    const auto biggest = largest(inputs_.processes(), [](const core::ProcessSample& p) { return p.memoryBytes; });
    // Processes at or below 512 MiB are not named, as quitting one would free little.
    if (biggest && biggest->memoryBytes > 536870912) {
        a.suggestion = biggest->name + QStringLiteral(" is holding ") + core::formatMemoryBytes(biggest->memoryBytes) +
                       QStringLiteral(" — the largest single claim on memory. Quitting it should ease the swapping.");
        a.mitigation = Mitigation::quitApp(biggest->name, biggest->listed());
        a.actionLabel = QStringLiteral("Quit ") + biggest->name;
    } else {
        a.suggestion = QStringLiteral("Free memory to stop the swapping: close the apps holding the most memory in the Memory tab.");
        a.mitigation = Mitigation::openSection(QStringLiteral("memory"));
        a.actionLabel = QStringLiteral("Show Memory Use");
    }
    a.id = QStringLiteral("swap.") + severityName(level);
    if (heavy) {
        a.title = QStringLiteral("Heavy swapping in progress");
        a.message = QStringLiteral("Writing to swap at ") + core::formatByteRate(rate) + QStringLiteral(" with ") +
                    core::formatBytes(s.swapUsedBytes) +
                    QStringLiteral(" already swapped. This wears the SSD and slows everything down.");
    } else {
        a.title = QStringLiteral("Swap use is high");
        a.message = core::formatBytes(s.swapUsedBytes) +
                    QStringLiteral(" of memory has been pushed to disk. Apps may stutter when switching between them.");
    }
    return a;
}

std::optional<ResourceAlert> AlertCenter::checkAISpend() {
    const Budgets b = budgets();
    // No budget set means no alert, and the spending sources are not asked.
    if (!(b.daily > 0) && !(b.monthly > 0)) return std::nullopt;
    // The two sources see the same spend from two sides, so the larger one counts, never the sum.
    const double today = std::max(inputs_.ledgerToday(), inputs_.providerToday());
    const double month = std::max(inputs_.ledgerMonth(), inputs_.providerMonth());
    const auto breach = aiusage::AIBudget{b.daily, b.monthly, b.warnFraction}.breach(today, month);
    if (!breach) return std::nullopt;

    ResourceAlert a;
    a.resource = Resource::aiSpend;
    a.severity = breach->isOver ? Severity::critical : Severity::warning;
    // The identifier holds the period but not the severity, unlike those of the other checks.
    // Going from near to over budget therefore keeps the identifier, and a snooze covers both
    // stages.
    a.id = QStringLiteral("ai-spend-") + aiusage::AIBudget::rawValue(breach->period);
    const QString word = breach->period == aiusage::AIBudget::Period::day ? QStringLiteral("today")
                                                                          : QStringLiteral("this month");
    a.title = (breach->isOver ? QStringLiteral("AI spend over budget ") : QStringLiteral("AI spend near budget ")) + word;
    a.message = core::formatMoney(breach->spent) + QStringLiteral(" of your ") + core::formatMoney(breach->limit) +
                QStringLiteral(" budget ") + word + QStringLiteral(" (") +
                percentText(breach->limit > 0 ? breach->spent / breach->limit * 100 : 0) + QStringLiteral(").");
    a.suggestion = inputs_.hasProviderAccounts()
                       ? QStringLiteral("Figures combine local transcripts with what your providers report; costs for "
                                        "models without a rate card are not included.")
                       : QStringLiteral("Estimated from local transcripts at list prices — add a provider key to include "
                                        "spend from other machines.");
    a.mitigation = Mitigation::openSection(QStringLiteral("aiusage"));
    a.actionLabel = QStringLiteral("Review Usage");
    return a;
}

std::optional<ResourceAlert> AlertCenter::checkHealth() {
    // The reader is set from outside and may be empty; calling an empty std::function would throw,
    // so that case counts as no issues.
    const QList<health::HealthIssue> issues = healthIssues ? healthIssues() : QList<health::HealthIssue>{};
    // Takes the first matching issue in the order given, not the worst: a degraded issue listed
    // before a critical one is the one reported.
    const auto issue = std::find_if(issues.cbegin(), issues.cend(), [](const health::HealthIssue& i) {
        return i.severity == health::HealthSeverity::degraded || i.severity == health::HealthSeverity::critical;
    });
    if (issue == issues.cend()) return std::nullopt;
    const bool critical = issue->severity == health::HealthSeverity::critical;
    ResourceAlert a;
    a.resource = Resource::health;
    a.severity = critical ? Severity::critical : Severity::warning;
    a.id = QStringLiteral("health.") + issue->id() + (critical ? QStringLiteral(".critical") : QStringLiteral(".degraded"));
    a.title = critical ? QStringLiteral("Kestrova is struggling") : QStringLiteral("Kestrova is running poorly");
    a.message = issue->summary;
    a.suggestion = QStringLiteral("Restarting Kestrova clears it. A diagnostic snapshot was saved automatically — "
                                  "Settings → Health & diagnostics has it.");
    a.mitigation = Mitigation::restartApp();
    a.actionLabel = QStringLiteral("Restart Kestrova");
    return a;
}

// Notifications, snoozes and the published list.

void AlertCenter::notify(const ResourceAlert& alert) {
    if (!alertNotificationsEnabled()) return;
    const QDateTime at = now();
    if (const auto last = lastNotified_.constFind(alert.id);
        last != lastNotified_.constEnd() && last->msecsTo(at) < qint64(kNotifySpacingSeconds * 1000))
        return;
    // Recorded only when a post follows, so a call stopped by the setting or by the spacing does
    // not start a new 900 seconds.
    lastNotified_.insert(alert.id, at);
    // The answer goes to the settings' status text. The post below does not wait for it.
    if (!notificationsAuthorized_) requestAuthorization();
    notifications_->post({QStringLiteral("kestrova.") + alert.id, alert.title, alert.message, alert.suggestion,
                          alert.severity == Severity::critical});
}

void AlertCenter::requestAuthorization() {
    QPointer<AlertCenter> self = this;
    authority_->requestAuthorization([self](bool granted) {
        if (self) self->recordAuthorization(granted);
    });
}

void AlertCenter::recordAuthorization(bool granted) {
    // The flag is stored before the comparison, so it is updated even when the text stays the same
    // and no signal is sent.
    notificationsAuthorized_ = granted;
    const QString next = granted ? QString() : deniedText;
    if (next == notificationStatus_) return;
    notificationStatus_ = next;
    emit notificationStatusChanged();
}

void AlertCenter::snooze(const ResourceAlert& alert) {
    snoozedUntil_.insert(alert.id, now().addMSecs(qint64(kSnoozeSeconds * 1000)));
    // Works on a copy, so setActive() can compare it with the current list and signal the change.
    // It also keeps the passed alert intact if the caller handed in a reference to an entry of the
    // active list.
    QList<ResourceAlert> rest = active_;
    rest.removeIf([&alert](const ResourceAlert& a) { return a.id == alert.id; });
    setActive(rest);
}

std::optional<ResourceAlert> AlertCenter::alert(const QString& id) const {
    for (const ResourceAlert& a : active_)
        if (a.id == id) return a;
    return std::nullopt;
}

void AlertCenter::setActive(const QList<ResourceAlert>& alerts) {
    if (alerts == active_) return;
    // The list is replaced before the signal, so receivers that read it back see the new state.
    active_ = alerts;
    emit activeChanged();
}

} // namespace kestrova::alerts
