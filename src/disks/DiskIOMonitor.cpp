/*
 * Each pass lists the processes, reads their lifetime disk and processor counters and turns the
 * growth since the previous pass into rates. The timer or a direct call enters refresh(), which
 * hands copies of the baseline and the name cache to compute(); publish() then stores the result,
 * with the baseline for the next pass, and emits the signals. isLoading_ spans that whole path, so
 * two passes do not overlap. Since a rate needs two readings, a pass with an empty baseline yields
 * zero rates.
 */
#include "disks/DiskIOMonitor.h"

#include "core/CoreWorkClass.h"
#include "core/LifecycleLog.h"
#include "core/ProcessAppIdentity.h"
#include "core/ProcessEnumerator.h"
#include "core/RunOffMain.h"
#include "platform/Port.h"
#include "platform/ProcessIO.h"

#include <QPointer>
#include <algorithm>

namespace kestrova::disks {
namespace {
using core::lifecycle;

// Growth per second of a lifetime counter; a counter that went back (a reused id) gives 0.
double rate(quint64 now, quint64 before, double seconds) {
    // The comparison comes first because the unsigned subtraction would wrap to a huge number.
    // Callers must pass seconds above 0. Growth from 3,000,000 to 5,000,000 bytes over 2 s gives
    // 1,000,000 per second.
    return now < before ? 0.0 : static_cast<double>(now - before) / seconds;
}

// A process must exceed 1 ms of processor time per second to enter the core workload list.
constexpr double kListedDemand = 0.001; // cores
} // namespace

DiskIOMonitor::DiskIOMonitor(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "DiskIOMonitor constructed";
}

void DiskIOMonitor::start(double seconds) {
    stop();
    // The first pass runs at once instead of one full interval later, and gives the first timed
    // pass its baseline.
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "DiskIOMonitor start" << seconds;
}

void DiskIOMonitor::stop() {
    timer_.stop();
    // Every start begins without a baseline, so its first pass reports zero rates.
    previous_.clear();
    nameCache_.clear();
    ratesByPid_.clear();
    emit ratesChanged();
    qCDebug(lifecycle).noquote() << "DiskIOMonitor stop";
}

DiskIOMonitor::Identity DiskIOMonitor::defaultIdentity(qint32 pid) {
    const QString fallback =
        core::ProcessEnumerator::processName(pid).value_or(QStringLiteral("pid ") + QString::number(pid));
    const auto [name, url] = core::processAppIdentity(pid, fallback);
    return {name, url};
}

DiskIOMonitor::ComputeResult DiskIOMonitor::compute(const QHash<qint32, Reading>& previous,
                                                    const QHash<qint32, Identity>& nameCache, const QDateTime& now,
                                                    platform::ProcessIO& io, const IdentityLookup& lookup) {
    ComputeResult result;
    double performance = 0, efficiency = 0, unspecified = 0;
    bool hasSample = false;
    QList<core::CoreWorkProcess> coreList;
    for (const qint32 pid : io.listPIDs()) {
        const platform::ProcessIOReading reading = io.read(pid);
        if (reading.status == platform::ProcessIOStatus::restricted) {
            // A refused process gets no new baseline, so if it becomes readable later its first
            // reading there yields zero rates.
            ++result.restricted;
            result.refusedPids.insert(pid);
            continue;
        }
        // A process that ended after the listing was not refused; it is simply no longer there.
        if (reading.status == platform::ProcessIOStatus::gone) continue;
        const auto& c = reading.counters;

        double readRate = 0, writeRate = 0, demand = 0;
        // The processor time may come from the process sweep's reading a moment before the bytes: its rate is
        // taken over the time between its own two readings.
        const QDateTime cpuDate = c.cpuAgeMs > 0 ? now.addMSecs(-c.cpuAgeMs) : now;
        // A process first seen in this pass keeps zero rates; its lifetime totals must not count
        // as traffic of one interval.
        if (const auto before = previous.constFind(pid); before != previous.constEnd()) {
            const double seconds = static_cast<double>(before->date.msecsTo(now)) / 1000.0;
            // The dates are wall-clock time, so a clock set back can make the span zero or
            // negative. The rates then stay 0 and the new reading still becomes the baseline.
            if (seconds > 0) {
                readRate = rate(c.readBytes, before->diskBytesRead, seconds);
                writeRate = rate(c.writeBytes, before->diskBytesWritten, seconds);
                // With passes 2 s apart, a processor reading 200 ms old last time and fresh now
                // spans 2.2 s; growth of 1.1e9 ns over it is 0.5 cores. Two passes that got the
                // same reading span 0 s and leave the demand at 0.
                const double cpuSeconds = static_cast<double>(before->cpuDate.msecsTo(cpuDate)) / 1000.0;
                if (cpuSeconds > 0) demand = rate(c.cpuNanos, before->cpuNanos, cpuSeconds) / 1e9;
                hasSample = true;
            }
        }
        // The whole interval's processor time goes to the class the process is scheduled in now.
        core::CoreWorkProcess work;
        work.id = pid;
        switch (core::workClassForScheduling(c.policy, c.nice)) {
        case core::CoreWorkClass::performance: work.performance = demand; break;
        case core::CoreWorkClass::efficiency: work.efficiency = demand; break;
        case core::CoreWorkClass::unspecified: work.unspecified = demand; break;
        }
        // Stored before idle processes are skipped below, so one that starts working later already
        // has a baseline to measure from.
        result.newPrevious.insert(pid, Reading{c.readBytes, c.writeBytes, c.cpuNanos, now, cpuDate});
        result.ratesByPid.insert(pid, {readRate, writeRate});
        result.globalRead += readRate;
        result.globalWrite += writeRate;
        performance += work.performance;
        efficiency += work.efficiency;
        unspecified += work.unspecified;

        // This tests lifetime totals, not current rates: a process that has ever read or written
        // stays listed while it is idle.
        const bool hasTraffic = c.readBytes != 0 || c.writeBytes != 0;
        const bool busy = demand > kListedDemand;
        // The skip comes after the totals were added, so small demand from unlisted processes
        // still counts in the workload sums.
        if (!hasTraffic && !busy) continue;
        const auto cached = nameCache.constFind(pid);
        // The lookup is made just for processes that will be listed and have no cached name. The
        // new cache holds this pass's listed processes alone, so names of ended ones drop out.
        const Identity identity = cached != nameCache.constEnd() ? *cached : lookup(pid);
        result.newNameCache.insert(pid, identity);
        if (hasTraffic) {
            core::DiskIOProcess p;
            p.id = pid;
            p.name = identity.first;
            p.bundleURL = identity.second;
            p.totalRead = c.readBytes;
            p.totalWritten = c.writeBytes;
            p.readRate = readRate;
            p.writeRate = writeRate;
            result.newProcesses.append(p);
        }
        if (busy) {
            work.name = identity.first;
            work.bundleURL = identity.second;
            coreList.append(work);
        }
    }
    std::stable_sort(result.newProcesses.begin(), result.newProcesses.end(),
                     [](const core::DiskIOProcess& a, const core::DiskIOProcess& b) {
                         // Highest combined rate first; equal rates, as in a pass without a
                         // baseline, fall back to the lifetime totals.
                         const double ra = a.readRate + a.writeRate, rb = b.readRate + b.writeRate;
                         if (ra != rb) return ra > rb;
                         // Lifetime totals could overflow when added; compare them as doubles.
                         return static_cast<double>(a.totalRead) + static_cast<double>(a.totalWritten) >
                                static_cast<double>(b.totalRead) + static_cast<double>(b.totalWritten);
                     });
    std::stable_sort(coreList.begin(), coreList.end(),
                     [](const core::CoreWorkProcess& a, const core::CoreWorkProcess& b) {
                         return a.performance + a.efficiency + a.unspecified >
                                b.performance + b.efficiency + b.unspecified;
                     });
    result.coreWorkload.processes = coreList;
    result.coreWorkload.performance = performance;
    result.coreWorkload.efficiency = efficiency;
    result.coreWorkload.unspecified = unspecified;
    result.coreWorkload.hasSample = hasSample;
    result.coreWorkload.restrictedCount = static_cast<int>(result.restricted);
    return result;
}

void DiskIOMonitor::refresh() {
    // A timer tick that arrives during a slow pass is dropped, not queued. The flag is cleared at
    // the end of publish(), on its error path too.
    if (isLoading_) return;
    isLoading_ = true;
    emit isLoadingChanged();
    IdentityLookup lookup = identityLookup ? identityLookup : IdentityLookup(&DiskIOMonitor::defaultIdentity);
    auto io = platform::portShared<platform::ProcessIO>();
    core::runOffMain(
        this,
        [previous = previous_, names = nameCache_, io, lookup] {
            // The work uses captured copies instead of members, and takes the time when it begins,
            // so a wait before it starts does not distort the interval.
            return compute(previous, names, QDateTime::currentDateTimeUtc(), *io, lookup);
        },
        [this](ComputeResult result) { publish(std::move(result)); });
}

void DiskIOMonitor::publish(ComputeResult result) {
    // A failed pass leaves the earlier list, rates and baseline in place, so the next good pass
    // measures over the longer span.
    if (result.error) {
        lastError_ = result.error;
        emit lastErrorChanged();
    } else {
        previous_ = std::move(result.newPrevious);
        nameCache_ = std::move(result.newNameCache);
        processes_ = std::move(result.newProcesses);
        ratesByPid_ = std::move(result.ratesByPid);
        coreWorkload_ = std::move(result.coreWorkload);
        restrictedCount_ = result.restricted;
        refusedPids_ = std::move(result.refusedPids);
        totalReadRate_ = result.globalRead;
        totalWriteRate_ = result.globalWrite;
        // Remembered before the reset, so that lastErrorChanged is emitted just when an error
        // really goes away.
        const bool hadError = lastError_.has_value();
        lastError_.reset();
        readHistory_.append(result.globalRead);
        writeHistory_.append(result.globalWrite);
        while (readHistory_.size() > historyLimit) readHistory_.removeFirst();
        while (writeHistory_.size() > historyLimit) writeHistory_.removeFirst();
        // Signals follow after every field is set, so a handler that reads several properties sees
        // figures of one pass.
        emit processesChanged();
        emit ratesChanged();
        emit coreWorkloadChanged();
        if (hadError) emit lastErrorChanged();
        emit historyChanged();
    }
    // Cleared before passFinished, so a handler of that signal can call refresh() without being
    // dropped.
    isLoading_ = false;
    emit isLoadingChanged();
    emit passFinished();
}

} // namespace kestrova::disks
