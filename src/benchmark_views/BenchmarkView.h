#pragma once

#include "benchmark/BenchmarkEngine.h"
#include "benchmark_views/BenchmarkComponents.h"
#include "core/SystemMonitor.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kestrova::benchmark_views {

// The category cards of a list of results (key, title, symbol, score, note, rows): the score and the
// processor's note come from the latest run, the score only at rest.
QVariantList categorySectionMaps(const QList<BenchmarkResult>& results, const std::optional<BenchmarkRun>& latest,
                                 bool running);
// The history's newest lines (key, age, composite, chip, chipTint, machine).
QVariantList historyRowMaps(const QList<BenchmarkRun>& runs);

// What the Benchmark page shows, read from the engine's published state whenever it publishes; the
// page's one state is the chosen categories. It drives the engine only through run and the run's flag.
class BenchmarkViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::benchmark::BenchmarkEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)

    Q_PROPERTY(QVariantList toggles READ toggles NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString armTitle READ armTitle NOTIFY changed)
    Q_PROPERTY(bool armEnabled READ armEnabled NOTIFY changed)
    Q_PROPERTY(QString conditionsLine READ conditionsLine NOTIFY conditionsChanged)
    Q_PROPERTY(QStringList pendingWarnings READ pendingWarnings NOTIFY conditionsChanged)

    Q_PROPERTY(QString stageTitle READ stageTitle NOTIFY changed)
    Q_PROPERTY(QString stageCount READ stageCount NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(int segments READ segments NOTIFY changed)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

    Q_PROPERTY(bool showOutcome READ showOutcome NOTIFY changed)
    Q_PROPERTY(bool showRank READ showRank NOTIFY changed)
    Q_PROPERTY(QVariantMap rank READ rank NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QStringList runWarnings READ runWarnings NOTIFY changed)

    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

    Q_PROPERTY(bool showHistory READ showHistory NOTIFY changed)
    Q_PROPERTY(QString historyChip READ historyChip NOTIFY changed)
    Q_PROPERTY(QVariantList trendValues READ trendValues NOTIFY changed)
    Q_PROPERTY(QString trendSentence READ trendSentence NOTIFY changed)
    Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY changed)
    Q_PROPERTY(QStringList footnote READ footnote CONSTANT)

public:
    explicit BenchmarkViewModel(QObject* parent = nullptr);

    benchmark::BenchmarkEngine* engine() const { return engine_; }
    void setEngine(benchmark::BenchmarkEngine* engine);
    core::SystemMonitor* monitor() const { return monitor_; }
    void setMonitor(core::SystemMonitor* monitor);
    // Tests fix the machine's conditions; by default they are read from the machine.
    void setConditionsSource(std::function<RunConditions(double preRunCPUPercent)> source);

    const QSet<BenchmarkCategory>& selection() const { return selection_; }
    Q_INVOKABLE void setSelected(const QString& rawCategory, bool on);
    QSet<BenchmarkKind> selectedKinds() const;
    QList<BenchmarkResult> displayedResults() const;

    Q_INVOKABLE void arm();
    Q_INVOKABLE void stop();
    // On each appear: the history once per process, and the machine's conditions afresh (they are also
    // read again when a run starts or ends; the monitor's samples move only the load).
    Q_INVOKABLE void loadHistoryOnAppear();
    Q_INVOKABLE void refreshConditions();

    QVariantList toggles() const;
    bool isRunning() const;
    QString armTitle() const;
    bool armEnabled() const;
    QString conditionsLine() const { return conditionsLine_; }
    QStringList pendingWarnings() const { return pendingWarnings_; }
    QString stageTitle() const;
    QString stageCount() const;
    QString progressText() const;
    double progress() const;
    int segments() const;
    int finishedCount() const;
    QString errorText() const;
    bool showOutcome() const;
    bool showRank() const;
    QVariantMap rank() const;
    bool isPersonalBest() const;
    QVariantList tiles() const;
    QVariantList chips() const;
    QStringList runWarnings() const;
    QVariantList sections() const;
    bool showHistory() const;
    QString historyChip() const;
    QVariantList trendValues() const;
    QString trendSentence() const;
    QVariantList historyRows() const;
    QStringList footnote() const { return footnoteParagraphs(); }

signals:
    void engineChanged();
    void monitorChanged();
    void changed();
    void conditionsChanged();

private:
    void engineSaid();
    void followLoad();
    void publishConditions();

    QPointer<benchmark::BenchmarkEngine> engine_;
    QPointer<core::SystemMonitor> monitor_;
    QSet<BenchmarkCategory> selection_;
    std::function<RunConditions(double)> conditions_;
    RunConditions pending_;
    QString conditionsLine_;
    QStringList pendingWarnings_;
    QList<QMetaObject::Connection> engineLinks_;
};

} // namespace kestrova::benchmark_views
