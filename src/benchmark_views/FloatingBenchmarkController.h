#pragma once

#include "benchmark_views/BenchFrameTick.h"
#include "benchmark_views/FloatingBenchmarkState.h"

#include "benchmark/BenchmarkEngine.h"
#include "benchmark_views/BenchFuse.h"
#include "benchmark_views/JobFlow.h"
#include "core/Navigation.h"
#include "core/SystemMonitor.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::benchmark_views {

// The floating panel's benchmark station: the fuse (its phase, its countdown and when it was armed), when
// the current run started, and the page's values for its views. It owns no engine state: runs start with
// BenchmarkEngine::run and stop through the run's flag. The three "floatingBenchmark" settings are read
// and written here. While the fuse burns with motion allowed a frame clock (at most 30 Hz) moves the
// chain; otherwise nothing here ticks, and the views redraw only when a value changes.
class FloatingBenchmarkController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::benchmark::BenchmarkEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    // The system monitor whose latest load goes into the pending run's conditions.
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    // The application state whose section selection openBenchmark sets.
    Q_PROPERTY(kestrova::core::Navigation* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // The page on screen: coming on screen loads the history when none is shown; leaving it disarms the fuse.
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)

    Q_PROPERTY(QString scopeRaw READ scopeRaw WRITE setScopeRaw NOTIFY settingsChanged)
    Q_PROPERTY(bool fuseEnabled READ fuseEnabled WRITE setFuseEnabled NOTIFY settingsChanged)
    Q_PROPERTY(int fuseSeconds READ fuseSeconds WRITE setFuseSeconds NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList scopes READ scopes NOTIFY changed)
    Q_PROPERTY(QVariantList lengths READ lengths NOTIFY changed)
    Q_PROPERTY(QString fuseTooltip READ fuseTooltipText NOTIFY changed)

    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(bool isFusing READ isFusing NOTIFY changed)
    Q_PROPERTY(kestrova::benchmark_views::BenchFusePhase fusePhase READ fusePhase NOTIFY changed)
    Q_PROPERTY(QVariant fuseStartedAt READ fuseStartedAtValue NOTIFY changed)
    Q_PROPERTY(QVariant runStartedAt READ runStartedAtValue NOTIFY changed)
    Q_PROPERTY(QString scopeTitle READ scopeTitle NOTIFY changed)
    Q_PROPERTY(QString armTitle READ armTitleText NOTIFY changed)
    Q_PROPERTY(QString costLabel READ costLabel NOTIFY changed)
    Q_PROPERTY(QString stageLine READ stageLine NOTIFY changed)
    Q_PROPERTY(QString stageLabel READ stageLabel NOTIFY changed)
    // The rail's main button: "stop" while running, else "cancel" while fusing, else "arm" (titled armTitle).
    Q_PROPERTY(QString mainAction READ mainAction NOTIFY changed)
    // The rail's readout: "cost", "countdown" or "elapsed".
    Q_PROPERTY(QString readout READ readout NOTIFY changed)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)
    Q_PROPERTY(QString routingLine READ routingLine NOTIFY changed)

    Q_PROPERTY(kestrova::benchmark_views::JobFlowModel* conduit READ conduit CONSTANT)
    Q_PROPERTY(bool smoothRouting READ smoothRouting NOTIFY changed)
    Q_PROPERTY(QVariant latestComposite READ latestCompositeValue NOTIFY changed)
    Q_PROPERTY(QVariant peakComposite READ peakCompositeValue NOTIFY changed)
    Q_PROPERTY(QVariant tierAccent READ tierAccentValue NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(int stageResultCount READ stageResultCount NOTIFY changed)

    Q_PROPERTY(QVariantList liveRows READ liveRows NOTIFY changed)
    Q_PROPERTY(QVariantMap summaryCard READ summaryCard NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(bool showHistory READ showHistory NOTIFY changed)
    Q_PROPERTY(QString historyChip READ historyChip NOTIFY changed)
    Q_PROPERTY(QVariantList trendValues READ trendValues NOTIFY changed)
    Q_PROPERTY(QString trendSentence READ trendSentence NOTIFY changed)
    Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY changed)

public:
    // The chain's frame clock: 25 a second, so the countdown's own once-a-second changes, each a frame
    // of their own, never take the page past 30.
    static constexpr std::chrono::milliseconds frameInterval = benchFrameTick;

    explicit FloatingBenchmarkController(QObject* parent = nullptr);
    // Tests: a store of their own, the countdown's timers and the clock.
    FloatingBenchmarkController(core::UserDefaults& defaults, std::unique_ptr<FuseTimerSource> fuseTimers,
                                std::function<QDateTime()> clock, QObject* parent = nullptr);
    ~FloatingBenchmarkController() override;

    benchmark::BenchmarkEngine* engine() const { return engine_; }
    void setEngine(benchmark::BenchmarkEngine* engine);
    core::SystemMonitor* monitor() const { return monitor_; }
    void setMonitor(core::SystemMonitor* monitor);
    core::Navigation* appState() const { return appState_; }
    void setAppState(core::Navigation* state);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);
    bool showing() const { return showing_; }
    void setShowing(bool on);
    void setConditionsSource(std::function<RunConditions(double preRunCPUPercent)> source);

    QString scopeRaw() const;
    void setScopeRaw(const QString& raw);
    bool fuseEnabled() const;
    void setFuseEnabled(bool on);
    int fuseSeconds() const;
    void setFuseSeconds(int seconds);
    QVariantList scopes() const;
    QVariantList lengths() const;
    QString fuseTooltipText() const { return fuseTooltip(fuseEnabled()); }

    FloatingBenchmarkState state() const;
    bool isRunning() const { return engine_ && engine_->isRunning(); }
    bool isFusing() const { return phase_.kind != BenchFusePhase::Kind::idle; }
    BenchFusePhase fusePhase() const { return phase_; }
    const std::optional<QDateTime>& fuseStartedAt() const { return fuseStartedAt_; }
    const std::optional<QDateTime>& runStartedAt() const { return runStartedAt_; }
    QVariant fuseStartedAtValue() const { return fuseStartedAt_ ? QVariant(*fuseStartedAt_) : QVariant(); }
    QVariant runStartedAtValue() const { return runStartedAt_ ? QVariant(*runStartedAt_) : QVariant(); }
    bool hasFuseTask() const { return countdown_->active(); }
    QString scopeTitle() const { return scopeShortName(storedScope(scopeRaw())); }
    QString armTitleText() const;
    QString costLabel() const { return state().costLabel(); }
    QString stageLine() const { return state().stageLine(); }
    QString stageLabel() const { return state().stageLabel().value_or(QString()); }
    QString mainAction() const;
    QString readout() const;
    QString countdownText() const;
    QString routingLine() const;
    // (d − fuseStartedAt) ÷ the fuse length, clamped to 0…1; 0 while not armed.
    double fuseProgress(const QDateTime& d) const;

    JobFlowModel* conduit() const { return conduit_; }
    bool smoothRouting() const { return isFusing() && fuseStartedAt_ && !reduceMotion_; }
    bool frameClockRunning() const { return frameClock_.isActive(); }
    QVariant latestCompositeValue() const;
    QVariant peakCompositeValue() const;
    QVariant tierAccentValue() const;
    double progress() const { return engine_ ? engine_->progress() : 0; }
    int stageResultCount() const { return engine_ ? int(engine_->stageResults().size()) : 0; }

    QVariantList liveRows() const;
    QVariantMap summaryCard() const;
    QVariantList sections() const;
    bool showHistory() const;
    QString historyChip() const;
    QVariantList trendValues() const;
    QString trendSentence() const;
    QVariantList historyRows() const;

    Q_INVOKABLE void arm();
    Q_INVOKABLE void disarm();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void openBenchmark();
    Q_INVOKABLE void loadHistoryIfNeeded();
    // The rail's elapsed time at `now`: from the run's start, or from `shownAt` (when the readout was first
    // shown) for a run already going when the page came on screen.
    Q_INVOKABLE QString elapsedAt(const QDateTime& now, const QDateTime& shownAt) const;

signals:
    void engineChanged();
    void monitorChanged();
    void appStateChanged();
    void reduceMotionChanged();
    void showingChanged();
    void settingsChanged();
    void changed();
    // Each change of the number of finished kinds, so the reactor can kick when it grew.
    void stageResultsCountChanged(int oldCount, int newCount);
    // openBenchmark asks the shell for the dashboard first.
    void showMainRequested();

private:
    void engineSaid();
    void runningChanged();
    void startRun();
    void setPhase(const BenchFusePhase& phase);
    void fuseEnded(bool completed);
    void refreshConditions();
    void followLoad();
    void refreshConduit();
    void followFrameClock();

    core::UserDefaults& defaults_;
    std::function<QDateTime()> clock_;
    FuseCountdown* countdown_;
    JobFlowModel* conduit_;
    QTimer frameClock_;
    QPointer<benchmark::BenchmarkEngine> engine_;
    QPointer<core::SystemMonitor> monitor_;
    QPointer<core::Navigation> appState_;
    bool reduceMotion_ = false;
    bool showing_ = false;
    bool wasRunning_ = false;
    int lastStageCount_ = 0;
    BenchFusePhase phase_;
    std::optional<QDateTime> fuseStartedAt_;
    std::optional<QDateTime> runStartedAt_;
    std::function<RunConditions(double)> conditions_;
    RunConditions pending_;
    QList<QMetaObject::Connection> engineLinks_;
    QMetaObject::Connection monitorLink_;
};

} // namespace kestrova::benchmark_views
