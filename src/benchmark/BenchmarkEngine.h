#pragma once

#include "benchmark/BenchmarkCancellation.h"
#include "benchmark/BenchmarkModel.h"
#include "benchmark/BenchmarkSuite.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kestrova::core {
class SystemMonitor;
}

namespace kestrova::benchmark {

// Runs the benchmark suite one run at a time on a thread of its own, publishes its progress on the main
// thread, and keeps the newest 50 runs in benchmark-history.json. Everything here is called and changed
// on the main thread; the suite shares only the run's cancellation flag.
class BenchmarkEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The benchmark engine is the program's own.")
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString currentStage READ currentStageText NOTIFY currentStageChanged)
    Q_PROPERTY(qint64 stageTotal READ stageTotal NOTIFY stageTotalChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool canStop READ canStop NOTIFY isRunningChanged)

public:
    // The suite as the engine calls it on the run's thread; tests hand in their own.
    using SuiteRunner = std::function<QList<BenchmarkResult>(const QList<BenchmarkKind>& kinds, std::int64_t threads,
                                                             const BenchmarkCancellation& cancellation,
                                                             const BenchmarkProgress& progress)>;

    // Removes a scratch file an earlier run left behind.
    explicit BenchmarkEngine(core::SystemMonitor& monitor, QObject* parent = nullptr);
    // A run still going is stopped at its next check point and waited for, so its scratch file goes.
    ~BenchmarkEngine() override;

    // Starts a run of the kinds (empty: all twelve), in kind order; nothing happens while one runs.
    void run(const QSet<BenchmarkKind>& kinds);
    // The same for a view: the kinds by their stored names (unknown names are ignored).
    Q_INVOKABLE void runKinds(const QStringList& rawKinds);
    // Sets the run's cancellation flag, when there is a run; nothing else.
    Q_INVOKABLE void cancelRun();
    // Replaces `history` and `latest` from the file.
    Q_INVOKABLE void loadHistory();
    // Whether loadHistory ran in this process: a view loading on appear does it once, so a shown partial
    // run is not replaced by the file's newest run.
    bool historyLoaded() const { return historyLoaded_; }
    // Starts the one search for the OpenCL device off the main thread (a view about to show the
    // machine's conditions calls it early; a run does so itself).
    Q_INVOKABLE void prepareDevice();

    bool isRunning() const { return isRunning_; }
    double progress() const { return progress_; }
    const std::optional<QString>& currentStage() const { return currentStage_; }
    QString currentStageText() const { return currentStage_.value_or(QString()); }
    qint64 stageTotal() const { return stageTotal_; }
    const QList<BenchmarkResult>& stageResults() const { return stageResults_; }
    const std::optional<BenchmarkRun>& latest() const { return latest_; }
    // Stored runs, newest first.
    const QList<BenchmarkRun>& history() const { return history_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    // The flag of the run in progress; null between runs.
    const std::shared_ptr<BenchmarkCancellation>& cancellation() const { return cancellation_; }
    bool canStop() const { return cancellation_ != nullptr; }

    // Told the composite score of every run that is stored.
    std::function<void(std::optional<double> compositeScore)> onRunRecorded;

    void setSuiteRunner(SuiteRunner runner) { suite_ = std::move(runner); }
    // The name of the device the GPU kind measures, asked on the run's thread (it may wait there).
    void setGpuNameSource(std::function<std::optional<QString>()> source) { gpuName_ = std::move(source); }

signals:
    void isRunningChanged();
    void progressChanged();
    void currentStageChanged();
    void stageTotalChanged();
    void stageResultsChanged();
    void latestChanged();
    void historyChanged();
    void lastErrorChanged();

private:
    struct Relay;
    void reportStage(const QString& label, const std::optional<BenchmarkResult>& result, std::int64_t done, std::int64_t total);
    void finish(const QList<BenchmarkResult>& results, bool cancelled, const RunConditions& conditions);
    void setLastError(std::optional<QString> text);
    void setProgress(double value);

    core::SystemMonitor& monitor_;
    bool isRunning_ = false;
    double progress_ = 0;
    std::optional<QString> currentStage_;
    qint64 stageTotal_ = 0;
    QList<BenchmarkResult> stageResults_;
    std::optional<BenchmarkRun> latest_;
    QList<BenchmarkRun> history_;
    std::optional<QString> lastError_;
    std::shared_ptr<BenchmarkCancellation> cancellation_;
    // The loaded file could not be read: it is set aside before the next save writes in its place.
    bool historyStuck_ = false; // an unreadable history could not be moved aside; it is never written over
    bool historyLoaded_ = false;

    SuiteRunner suite_;
    std::function<std::optional<QString>()> gpuName_;
    std::shared_ptr<Relay> relay_;
    std::thread task_;
};

} // namespace kestrova::benchmark
