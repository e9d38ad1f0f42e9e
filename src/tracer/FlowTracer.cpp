#include "tracer/FlowTracer.h"

#include "core/LifecycleLog.h"
#include "core/SystemMonitor.h"
#include "core/WorkPool.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <limits>

namespace kestrova::tracer {
using core::lifecycle;

FlowTracer::FlowTracer(core::SystemMonitor& monitor, network::NetworkMonitor& network, disks::DiskIOMonitor& diskIO,
                       QObject* parent)
    : QObject(parent), monitor_(monitor), network_(network), diskIO_(diskIO) {
    // A tolerance of about a tenth of the interval is enough; coarse timers allow 5 %.
    timer_.setTimerType(Qt::CoarseTimer);
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    // The tracer ticks every 2 s, the monitors it copies publish every 3 to 5 s: a tick that finds nothing
    // new is dropped.
    const auto moved = [this] { inputsMoved_ = true; };
    connect(&monitor_, &core::SystemMonitor::processesChanged, this, moved);
    connect(&monitor_, &core::SystemMonitor::snapshotChanged, this, moved);
    connect(&network_, &network::NetworkMonitor::sampleChanged, this, moved);
    connect(&diskIO_, &disks::DiskIOMonitor::ratesChanged, this, moved);
    connect(&diskIO_, &disks::DiskIOMonitor::coreWorkloadChanged, this, moved);
    qCDebug(lifecycle).noquote() << "FlowTracer constructed";
}

FlowTracer::~FlowTracer() {
    // A computation still running holds copies only; wait so it never posts to a tracer that is gone
    // (its queued publish is then dropped with this object's pending events).
    running_.waitForFinished();
}

void FlowTracer::start(double seconds) {
    timer_.stop();
    inputsMoved_ = true; // a start always computes once
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "FlowTracer start" << seconds;
}

void FlowTracer::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "FlowTracer stop";
}

FlowTracer::Inputs FlowTracer::readInputs() const {
    Inputs in;
    in.processes = monitor_.processes();
    in.networkProcesses = network_.processes();
    in.diskRates = diskIO_.ratesByPid();
    in.restrictedCount = diskIO_.restrictedCount();
    in.snapshot = monitor_.snapshot();
    in.netTotalIn = network_.totalRateIn();
    in.netTotalOut = network_.totalRateOut();
    in.diskTotalRead = diskIO_.totalReadRate();
    in.diskTotalWrite = diskIO_.totalWriteRate();
    return in;
}

void FlowTracer::refresh() {
    if (isComputing_) return; // a slow computation never stacks up: this tick is dropped
    if (!inputsMoved_ && !inputsOverride && !computeOverride) return;
    inputsMoved_ = false;
    isComputing_ = true;
    Inputs inputs = inputsOverride ? inputsOverride() : readInputs();
    auto computeFn = computeOverride;
    const bool readShares = !inputsOverride;
    const qint64 now = clock_.elapsed();
    running_ = QtConcurrent::run(core::workPool(), [this, inputs = std::move(inputs), computeFn = std::move(computeFn), readShares, now]() mutable {
        // Off the main thread: a small read for each listed process whose share may have moved.
        if (readShares) inputs.proportionalMemory = shares_.update(inputs.processes, now);
        std::optional<Computation> result = computeFn ? computeFn(inputs) : compute(inputs);
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable { publish(std::move(result)); },
            Qt::QueuedConnection);
    });
}

void FlowTracer::publish(std::optional<Computation> computation) {
    isComputing_ = false;
    if (computation) {
        if (restrictedCount_ != computation->restrictedCount) {
            restrictedCount_ = computation->restrictedCount;
            emit restrictedCountChanged();
        }
        totals_ = computation->totals;
        emit totalsChanged();
        apps_ = std::move(computation->apps);
        emit appsChanged();
    }
    emit published();
}

bool ProportionalMemory::residentMoved(quint64 readResident, quint64 resident) {
    const quint64 moved = resident > readResident ? resident - readResident : readResident - resident;
    return moved > std::max<quint64>(readResident / 8, 1024 * 1024);
}

qint64 ProportionalMemory::maxAgeMs(qint32 pid) {
    const qint64 spread = (qint64(pid) % 20 + 20) % 20; // whole seconds, 0 to 19
    return kShortestAgeMs + spread * (kAgeSpreadMs / 20);
}

QHash<qint32, quint64> ProportionalMemory::update(const QList<core::ProcessSample>& processes, qint64 nowMs) {
    auto& table = platform::port<platform::ProcessTable>();
    QHash<qint32, Entry> next;
    next.reserve(processes.size());
    QHash<qint32, quint64> out;
    out.reserve(processes.size());
    lastReads_ = 0;
    for (const core::ProcessSample& p : processes) {
        Entry e;
        const auto known = entries_.constFind(p.id);
        const qint64 age = known != entries_.constEnd() ? nowMs - known->readAtMs : 0;
        if (known != entries_.constEnd() && known->startTime == p.startTime && age < maxAgeMs(p.id) &&
            (age < kShortestMoveAgeMs || !residentMoved(known->resident, p.memoryBytes))) {
            e = *known;
        } else {
            e = Entry{p.startTime, p.memoryBytes, table.proportionalBytes(p.id), nowMs};
            ++lastReads_;
        }
        // Between readings the share follows the resident size: what a process gains or frees is almost
        // always its own memory, which counts whole in its share.
        if (e.bytes) {
            const qint64 moved = qint64(p.memoryBytes) - qint64(e.resident);
            out.insert(p.id, quint64(std::clamp<qint64>(qint64(*e.bytes) + moved, 0, qint64(p.memoryBytes))));
        }
        next.insert(p.id, e);
    }
    entries_ = std::move(next);
    return out;
}

namespace {

// A process of the attribution before grouping: the listed ones, then the network-only ones.
struct Listed {
    qint32 id;
    QString name;
    std::optional<QUrl> bundleURL;
    double cpu;
    quint64 memoryBytes;
};

using NetRates = QHash<qint32, QPair<double, double>>;

// The processes' summed figures, added in list order.
struct Sums {
    double cpu = 0, read = 0, write = 0, in = 0, out = 0;
    void add(const TraceProcess& tp) {
        cpu += tp.cpu;
        read += tp.diskReadRate;
        write += tp.diskWriteRate;
        in += tp.netInRate;
        out += tp.netOutRate;
    }
};

struct Group {
    QString key;
    QList<TraceProcess> processes;
    QString name; // the recorded identity: the group's last process decides it
    std::optional<QUrl> bundleURL;
};

// Step 1: the listed processes, each with its proportional memory where it was read, and their ids.
QList<Listed> listProcesses(const FlowTracer::Inputs& inputs, QSet<qint32>& known) {
    QList<Listed> listed;
    listed.reserve(inputs.processes.size());
    known.reserve(inputs.processes.size());
    for (const core::ProcessSample& p : inputs.processes) {
        listed.append({p.id, p.name, p.bundleURL, p.cpu, inputs.proportionalMemory.value(p.id, p.memoryBytes)});
        known.insert(p.id);
    }
    return listed;
}

// Step 2: network rates summed per pid; a busy pid the process list lacks joins it, once.
NetRates addNetworkProcesses(const FlowTracer::Inputs& inputs, const FlowTracer::IdentityLookup& identity,
                             QList<Listed>& listed, QSet<qint32>& known) {
    NetRates netByPid;
    for (const core::NetworkProcess& e : inputs.networkProcesses) {
        if (!e.pid) continue;
        // A process identifier that no 32-bit pid can hold names no process we can list.
        if (*e.pid < std::numeric_limits<qint32>::min() || *e.pid > std::numeric_limits<qint32>::max()) continue;
        const auto pid = static_cast<qint32>(*e.pid);
        QPair<double, double>& rates = netByPid[pid];
        rates.first += e.rateIn;
        rates.second += e.rateOut;
        if (known.contains(pid)) continue;
        if (e.rateIn + e.rateOut > FlowTracer::kNetworkOnlyFloor) {
            const core::AppIdentityValue who = identity(pid, e.name);
            listed.append({pid, who.first, who.second, 0, 0});
            known.insert(pid);
        }
    }
    return netByPid;
}

TraceProcess traceProcess(const Listed& p, const FlowTracer::Inputs& inputs, const NetRates& netByPid) {
    TraceProcess tp{p.id, p.name, p.cpu, p.memoryBytes, 0, 0, 0, 0};
    if (const auto disk = inputs.diskRates.constFind(p.id); disk != inputs.diskRates.constEnd()) {
        tp.diskReadRate = disk->first;
        tp.diskWriteRate = disk->second;
    }
    if (const auto net = netByPid.constFind(p.id); net != netByPid.constEnd()) {
        tp.netInRate = net->first;
        tp.netOutRate = net->second;
    }
    return tp;
}

// Step 4: one group per application key (the bundle's path, else the name), in first-seen order.
QList<Group> groupProcesses(const QList<Listed>& listed, const FlowTracer::Inputs& inputs, const NetRates& netByPid,
                            Sums& sums) {
    QList<Group> groups;
    QHash<QString, qsizetype> groupIndex;
    for (const Listed& p : listed) {
        const QString key = p.bundleURL ? p.bundleURL->path() : p.name;
        auto found = groupIndex.constFind(key);
        if (found == groupIndex.constEnd()) {
            found = groupIndex.insert(key, groups.size());
            groups.append({key, {}, {}, {}});
        }
        Group& g = groups[*found];
        g.processes.append(traceProcess(p, inputs, netByPid));
        sums.add(g.processes.constLast());
        g.name = p.name;
        g.bundleURL = p.bundleURL;
    }
    return groups;
}

// Step 5: one application, its processes busiest first (equal ones in list order).
TraceApp makeTraceApp(Group&& g) {
    std::stable_sort(g.processes.begin(), g.processes.end(),
                     [](const TraceProcess& a, const TraceProcess& b) { return a.cpu > b.cpu; });
    return {g.key, g.name.isEmpty() ? g.key : g.name, g.bundleURL, std::move(g.processes)};
}

// Step 6: each total is at least the sum over every process, so no share exceeds 1.
TraceTotals sumTotals(const Sums& sums, const FlowTracer::Inputs& inputs) {
    TraceTotals totals;
    totals.cpuPercent = std::max(sums.cpu, inputs.snapshot.totalCPU);
    totals.memUsedBytes = inputs.snapshot.usedMemoryBytes;
    totals.memTotalBytes = inputs.snapshot.totalMemoryBytes;
    totals.diskReadRate = std::max(sums.read, inputs.diskTotalRead);
    totals.diskWriteRate = std::max(sums.write, inputs.diskTotalWrite);
    totals.netInRate = std::max(sums.in, inputs.netTotalIn);
    totals.netOutRate = std::max(sums.out, inputs.netTotalOut);
    return totals;
}

// Step 7: largest total share first; equal shares keep their order.
QList<TraceApp> rankByTotalShare(QList<TraceApp>&& apps, const TraceTotals& totals) {
    QList<QPair<double, qsizetype>> ranked;
    ranked.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i) ranked.append({apps[i].totalShare(totals), i});
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<TraceApp> sorted;
    sorted.reserve(ranked.size());
    for (const auto& r : ranked) sorted.append(std::move(apps[r.second]));
    return sorted;
}

} // namespace

std::optional<FlowTracer::Computation> FlowTracer::compute(const Inputs& inputs, const IdentityLookup& identity) {
    QSet<qint32> known;
    QList<Listed> listed = listProcesses(inputs, known);
    const NetRates netByPid = addNetworkProcesses(inputs, identity, listed, known);
    if (listed.isEmpty()) return std::nullopt;
    Sums sums;
    QList<Group> groups = groupProcesses(listed, inputs, netByPid, sums);
    QList<TraceApp> apps;
    apps.reserve(groups.size());
    for (Group& g : groups) apps.append(makeTraceApp(std::move(g)));
    Computation result;
    result.totals = sumTotals(sums, inputs);
    result.apps = rankByTotalShare(std::move(apps), result.totals);
    result.restrictedCount = inputs.restrictedCount;
    return result;
}

} // namespace kestrova::tracer
