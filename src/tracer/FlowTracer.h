#pragma once

#include "core/NetworkProcess.h"
#include "core/ProcessAppIdentity.h"
#include "core/ProcessSample.h"
#include "core/ResourceSnapshot.h"
#include "core/TimedMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "network/NetworkMonitor.h"
#include "tracer/TraceModel.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::core {
class SystemMonitor;
}

namespace kestrova::tracer {

// Each listed process's proportional memory, read from the process table only when it may have moved.
// Reading it makes the kernel walk the process's page tables, which for every process every two seconds
// was most of what the open section cost; a process's share moves with its own resident size, and
// otherwise only slowly, as processes sharing its pages come and go. So a pid's share is read again when
// the process is new (a pid with another start time is another process), when its resident size has moved
// by more than an 8th (and at least 1 MiB) since the share was read at least 10 s before, or when the share
// is older than 20 to 39 s (spread by pid, so the shares read together at the first pass are not all read
// again at once). Between readings the share moves by as much as the resident size did. The 10 s are for the
// processes that grow fast, compilers and linkers above all: the walk costs in proportion to the resident
// size (tens of milliseconds at 600 MB), and what such a process gains is its own, which the move follows.
// One computation at a time uses it (the tracer runs one at a time).
class ProportionalMemory {
public:
    static constexpr qint64 kShortestAgeMs = 20'000;
    static constexpr qint64 kAgeSpreadMs = 20'000;
    static constexpr qint64 kShortestMoveAgeMs = 10'000;
    // Whether a share read at `readResident` is to be read again at `resident`.
    static bool residentMoved(quint64 readResident, quint64 resident);
    static qint64 maxAgeMs(qint32 pid);

    // The shares of the listed processes that can be read, at `nowMs` on a monotonic clock; processes no
    // longer listed are forgotten.
    QHash<qint32, quint64> update(const QList<core::ProcessSample>& processes, qint64 nowMs);
    // How many shares the last update read from the table.
    int lastReads() const { return lastReads_; }

private:
    struct Entry {
        quint64 startTime = 0;
        quint64 resident = 0;
        std::optional<quint64> bytes; // nothing: unreadable (another user's process)
        qint64 readAtMs = 0;
    };
    QHash<qint32, Entry> entries_;
    int lastReads_ = 0;
};

// The per-application resource tracer: on every tick it copies what the system, network and disk
// input/output monitors last published, attributes it to applications on the thread pool and
// publishes the result back on the main thread. It samples nothing and starts none of the monitors.
class FlowTracer : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program's services own the one tracer.")
    Q_PROPERTY(int appCount READ appCount NOTIFY appsChanged)
    Q_PROPERTY(qint64 restrictedCount READ restrictedCount NOTIFY restrictedCountChanged)
public:
    // The nine inputs of one computation, as copied from the monitors.
    struct Inputs {
        QList<core::ProcessSample> processes;
        QList<core::NetworkProcess> networkProcesses;
        disks::DiskIOMonitor::Rates diskRates;
        qint64 restrictedCount = 0;
        core::ResourceSnapshot snapshot;
        double netTotalIn = 0;
        double netTotalOut = 0;
        double diskTotalRead = 0;
        double diskTotalWrite = 0;
        // Each process's proportional share of memory where it could be read; resident memory counts a
        // page shared by many processes once for each, so a group of them would show more than the machine holds.
        QHash<qint32, quint64> proportionalMemory;
    };

    struct Computation {
        QList<TraceApp> apps;
        TraceTotals totals;
        qint64 restrictedCount = 0;
    };

    using IdentityLookup = std::function<core::AppIdentityValue(qint32 pid, const QString& fallbackName)>;
    // Network-only processes need more than this, in bytes per second, to be listed.
    static constexpr double kNetworkOnlyFloor = 1024;

    explicit FlowTracer(core::SystemMonitor& monitor, network::NetworkMonitor& network, disks::DiskIOMonitor& diskIO,
                        QObject* parent = nullptr);
    ~FlowTracer() override;

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // One tick: dropped while a computation runs, and while none of the monitors has published since the
    // last computation (the attribution would come out the same, so nothing is read, computed or published).
    void refresh();
    bool isComputing() const { return isComputing_; }

    // The attribution itself: pure, safe on any thread. Nothing when there is no process at all.
    static std::optional<Computation> compute(const Inputs& inputs,
                                              const IdentityLookup& identity = core::processAppIdentity);
    // The monitors' published values, copied (main thread).
    Inputs readInputs() const;

    const QList<TraceApp>& apps() const { return apps_; }
    const TraceTotals& totals() const { return totals_; }
    qint64 restrictedCount() const { return restrictedCount_; }
    int appCount() const { return int(apps_.size()); }

    // Tests give the inputs and the computation; the service reads its monitors and computes as above.
    std::function<Inputs()> inputsOverride;
    std::function<std::optional<Computation>(const Inputs&)> computeOverride;

signals:
    void appsChanged();
    void totalsChanged();
    void restrictedCountChanged();
    // After every publish, with or without a new attribution.
    void published();

private:
    void publish(std::optional<Computation> computation);

    QList<TraceApp> apps_;
    TraceTotals totals_;
    qint64 restrictedCount_ = 0;
    QTimer timer_;
    bool isComputing_ = false;
    // A monitor published since the inputs were last copied (always so where a test gives the inputs or
    // the computation).
    bool inputsMoved_ = true;
    QFuture<void> running_;
    // Used only by the running computation.
    ProportionalMemory shares_;
    QElapsedTimer clock_;
    core::SystemMonitor& monitor_;
    network::NetworkMonitor& network_;
    disks::DiskIOMonitor& diskIO_;
};

} // namespace kestrova::tracer
