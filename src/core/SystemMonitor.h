#pragma once

#include "core/AppUsage.h"
#include "core/CoreSample.h"
#include "core/MemoryComposition.h"
#include "core/ProcessDetail.h"
#include "core/ProcessEnumerator.h"
#include "core/ProcessSample.h"
#include "core/ResourceSnapshot.h"
#include "core/SystemStats.h"
#include "core/TimedMonitor.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace kestrova::core {

// What one pass reads. The defaults are the kernel readers; tests script them. `sampleProcesses`
// runs on a worker thread, everything else on the main thread.
struct SystemMonitorReaders {
    std::function<std::optional<std::vector<platform::CpuTickCounts>>()> coreTicks = SystemStats::coreTicks;
    std::function<std::optional<platform::CpuTickCounts>()> cpuTicks = SystemStats::cpuTicks;
    // Read for the swap-out rate alone.
    std::function<std::optional<platform::VmReading>()> vmStatistics = SystemStats::swapOutStatistics;
    std::function<SystemStats::MemoryUsage()> memoryUsage = [] { return SystemStats::memoryUsage(); };
    std::function<SystemStats::VolumeCapacity()> rootVolumeCapacity = SystemStats::rootVolumeCapacity;
    std::function<platform::SwapUsage()> swapUsage = SystemStats::swapUsage;
    std::function<qint64()> pressureLevel = SystemStats::pressureLevel;
    std::function<MemoryComposition()> memoryComposition = [] { return SystemStats::memoryComposition(); };
    std::function<ProcessEnumerator::Sample(const ProcessEnumerator::CPUBaseline&)> sampleProcesses =
        ProcessEnumerator::sample;
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// Chooses at most `count` of a ranked list, keeping members shown before (`previous`) in place until
// a newcomer beats them by more than `margin` percentage points, so the list does not flicker
// between processes of nearly equal load. The result is in list order.
QList<ProcessSample> selectBusiest(const QList<ProcessSample>& ranked, int count, const QSet<qint32>& previous,
                                   double margin);

// The sampler of processor, memory, swap, disk and process figures. Each pass reads per-core load,
// the swap-out rate, (with full detail) every process, a snapshot and the memory composition, then
// hands (total processor %, used memory %) to onSample and appends the 60-value histories. A pass
// that starts while another runs is skipped, not queued. Main thread only.
class SystemMonitor : public QObject, public TimedMonitor {
    Q_OBJECT
    Q_PROPERTY(kestrova::core::ResourceSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QList<kestrova::core::AppUsage> appUsages READ appUsages NOTIFY appUsagesChanged)
    Q_PROPERTY(QList<kestrova::core::ProcessSample> processes READ processes NOTIFY processesChanged)
    Q_PROPERTY(QList<double> cpuHistory READ cpuHistory NOTIFY historiesChanged)
    Q_PROPERTY(QList<double> systemCPUHistory READ systemCPUHistory NOTIFY historiesChanged)
    Q_PROPERTY(QList<double> memoryHistory READ memoryHistory NOTIFY historiesChanged)
    Q_PROPERTY(kestrova::core::MemoryComposition memoryComposition READ memoryComposition NOTIFY memoryCompositionChanged)
    Q_PROPERTY(QList<double> coreUsages READ coreUsages NOTIFY coresChanged)
    Q_PROPERTY(QList<kestrova::core::CoreSample> cores READ cores NOTIFY coresChanged)
    Q_PROPERTY(QList<QList<double>> coreHistory READ coreHistory NOTIFY coresChanged)
    Q_PROPERTY(double swapOutRate READ swapOutRate NOTIFY swapOutChanged)
    Q_PROPERTY(QList<double> swapOutHistory READ swapOutHistory NOTIFY swapOutChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QList<kestrova::core::ProcessSample> busiest READ busiest NOTIFY busiestChanged)
public:
    static constexpr int kHistoryLength = 60;

    explicit SystemMonitor(SystemMonitorReaders readers = {}, QObject* parent = nullptr);
    ~SystemMonitor() override;

    // TimedMonitor: one pass at once, then one every `seconds`.
    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }

    // One full pass; returns at once (skipped) while another pass runs. With full detail the pass
    // finishes when the sweep returns; passFinished() tells when.
    void refresh();
    // Sweeps the processes only (whatever the detail), without touching the snapshot or histories.
    void refreshProcesses();
    void setProcessDetail(ProcessDetail detail);
    ProcessDetail processDetail() const { return processDetail_; }

    double memoryUsedPercent() const;

    // Per logical core, the index of its cluster in the processor topology. Set by the container.
    void setClusterByCoreProvider(std::function<QList<int>()> provider) { clusterByCore_ = std::move(provider); }
    // (total processor %, used memory %) after each pass that measured a difference. Set by the container.
    std::function<void(double, double)> onSample;

    const ResourceSnapshot& snapshot() const { return snapshot_; }
    const QList<AppUsage>& appUsages() const { return appUsages_; }
    const QList<ProcessSample>& processes() const { return processes_; }
    const QList<double>& cpuHistory() const { return cpuHistory_; }
    const QList<double>& systemCPUHistory() const { return systemCPUHistory_; }
    const QList<double>& memoryHistory() const { return memoryHistory_; }
    const MemoryComposition& memoryComposition() const { return memoryComposition_; }
    const QList<double>& coreUsages() const { return coreUsages_; }
    const QList<CoreSample>& cores() const { return cores_; }
    const QList<QList<double>>& coreHistory() const { return coreHistory_; }
    double swapOutRate() const { return swapOutRate_; }
    const QList<double>& swapOutHistory() const { return swapOutHistory_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    const QList<ProcessSample>& busiest() const { return busiest_; }

signals:
    void snapshotChanged();
    void appUsagesChanged();
    void processesChanged();
    void historiesChanged();
    void memoryCompositionChanged();
    void coresChanged();
    void swapOutChanged();
    void isLoadingChanged();
    void lastErrorChanged();
    void busiestChanged();
    // A full or process-only pass ended.
    void passFinished();

private:
    struct SweepResult {
        QList<ProcessSample> processes;
        QList<AppUsage> apps;
        ProcessEnumerator::CPUBaseline baseline;
    };

    void setLoading(bool loading);
    void runSweep(std::function<void()> then);
    void publishSweep(SweepResult result);
    void finishPass();
    void updateCores();
    void updateSwapOutRate();
    ResourceSnapshot makeSnapshot();
    void appendHistory(double total, double system, double memory);
    void updateBusiest();

    SystemMonitorReaders readers_;
    ResourceSnapshot snapshot_;
    QList<AppUsage> appUsages_;
    QList<ProcessSample> processes_;
    QList<double> cpuHistory_;
    QList<double> systemCPUHistory_;
    QList<double> memoryHistory_;
    MemoryComposition memoryComposition_;
    QList<double> coreUsages_;
    QList<CoreSample> cores_;
    QList<QList<double>> coreHistory_;
    double swapOutRate_ = 0;
    QList<double> swapOutHistory_;
    bool isLoading_ = false;
    std::optional<QString> lastError_;
    ProcessDetail processDetail_ = ProcessDetail::full;
    QTimer timer_;
    std::optional<platform::CpuTickCounts> previousCPUTicks_;
    std::optional<std::vector<platform::CpuTickCounts>> previousCoreStates_;
    double aggregateUserCPU_ = 0;
    double aggregateSystemCPU_ = 0;
    struct SwapReading {
        quint64 bytes = 0;
        std::chrono::steady_clock::time_point date;
    };
    std::optional<SwapReading> previousSwapOut_;
    ProcessEnumerator::CPUBaseline cpuBaseline_;
    QList<ProcessSample> busiest_;
    std::function<QList<int>()> clusterByCore_;
    bool seededHostTicks_ = false;
};

} // namespace kestrova::core
