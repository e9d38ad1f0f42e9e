#pragma once

#include "core/CoreWorkload.h"
#include "core/DiskIOProcess.h"
#include "core/TimedMonitor.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <functional>
#include <optional>

namespace kestrova::platform {
class ProcessIO;
}

namespace kestrova::disks {

// The per-process disk input/output sampler: read and write rates from the process I/O port and processor
// demand by work class, both from the growth of lifetime counters between two passes.
class DiskIOMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program's services own the one monitor.")
    Q_PROPERTY(QList<kestrova::core::DiskIOProcess> processes READ processes NOTIFY processesChanged)
    Q_PROPERTY(double totalReadRate READ totalReadRate NOTIFY ratesChanged)
    Q_PROPERTY(double totalWriteRate READ totalWriteRate NOTIFY ratesChanged)
    Q_PROPERTY(QList<double> readHistory READ readHistory NOTIFY historyChanged)
    Q_PROPERTY(QList<double> writeHistory READ writeHistory NOTIFY historyChanged)
    Q_PROPERTY(qint64 restrictedCount READ restrictedCount NOTIFY coreWorkloadChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    using Identity = QPair<QString, std::optional<QUrl>>;
    using Rates = QHash<qint32, QPair<double, double>>;

    // Lifetime counters of one process at the start of the pass that read them.
    struct Reading {
        quint64 diskBytesRead = 0;
        quint64 diskBytesWritten = 0;
        quint64 cpuNanos = 0;
        QDateTime date;
        QDateTime cpuDate; // when the processor time was read, at or before `date`
    };

    struct ComputeResult {
        QHash<qint32, Reading> newPrevious;
        QHash<qint32, Identity> newNameCache;
        QList<core::DiskIOProcess> newProcesses;
        Rates ratesByPid;
        core::CoreWorkload coreWorkload;
        double globalRead = 0;
        double globalWrite = 0;
        qint64 restricted = 0;
        QSet<qint32> refusedPids;
        std::optional<QString> error;
    };

    // How a listed process is named; the default asks the desktop identity with the kernel's name.
    using IdentityLookup = std::function<Identity(qint32 pid)>;

    explicit DiskIOMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // One pass and its publication; a call during a pass is dropped.
    void refresh();

    // The pass itself: touches no monitor state, safe off the main thread.
    static ComputeResult compute(const QHash<qint32, Reading>& previous, const QHash<qint32, Identity>& nameCache,
                                 const QDateTime& now, platform::ProcessIO& io, const IdentityLookup& lookup);
    static Identity defaultIdentity(qint32 pid);

    const QList<core::DiskIOProcess>& processes() const { return processes_; }
    double totalReadRate() const { return totalReadRate_; }
    double totalWriteRate() const { return totalWriteRate_; }
    const QList<double>& readHistory() const { return readHistory_; }
    const QList<double>& writeHistory() const { return writeHistory_; }
    const core::CoreWorkload& coreWorkload() const { return coreWorkload_; }
    qint64 restrictedCount() const { return restrictedCount_; }
    // The processes whose counters the last pass was refused.
    const QSet<qint32>& refusedPids() const { return refusedPids_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }

    // Read and write rates in bytes per second by process, rebuilt by every sample.
    const Rates& ratesByPid() const { return ratesByPid_; }
    void setRatesByPid(Rates rates) { ratesByPid_ = std::move(rates); }

    // Tests name processes without the desktop lookup.
    IdentityLookup identityLookup;

    static constexpr int historyLimit = 60;

signals:
    void processesChanged();
    void ratesChanged();
    void historyChanged();
    void coreWorkloadChanged();
    void isLoadingChanged();
    void lastErrorChanged();
    // After every published pass (and after a pass that only set an error).
    void passFinished();

private:
    void publish(ComputeResult result);

    QTimer timer_;
    QHash<qint32, Reading> previous_;
    QHash<qint32, Identity> nameCache_;
    QList<core::DiskIOProcess> processes_;
    double totalReadRate_ = 0;
    double totalWriteRate_ = 0;
    QList<double> readHistory_;
    QList<double> writeHistory_;
    Rates ratesByPid_;
    core::CoreWorkload coreWorkload_;
    qint64 restrictedCount_ = 0;
    QSet<qint32> refusedPids_;
    bool isLoading_ = false;
    std::optional<QString> lastError_;
};

} // namespace kestrova::disks
