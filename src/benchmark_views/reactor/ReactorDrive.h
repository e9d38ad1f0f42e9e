#pragma once

#include "benchmark_views/BenchFrameTick.h"

#include "benchmark_views/BenchFuse.h"
#include "benchmark_views/reactor/ReactorCurve.h"
#include "benchmark_views/reactor/ReactorRules.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::benchmark_views {

// The drive's clock and its timed follow-ups. The real one is the wall clock with single-shot timers;
// tests hand in a clock they advance themselves.
class ReactorTimers {
public:
    virtual ~ReactorTimers() = default;
    virtual QDateTime now() const = 0;
    // Calls `fire` once, `delay` from now; a call whose `owner` is gone by then is dropped.
    virtual void after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fire) = 0;
};

class QtReactorTimers final : public ReactorTimers {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fire) override;
};

// What the reactor gauge shows from moment to moment: its six state values, moved by the reactions to
// the owner's inputs, each with the curve the view animates it on. The view binds the inputs; changes
// of one update are taken together on the next pass of the event loop, so the order in which bindings
// land does not matter. The frame clock ticks (at most 30 times a second) only while the fuse burns
// with motion allowed, the one time the level moves with the clock; otherwise nothing is redrawn until
// something changes.
class ReactorDrive : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs.
    Q_PROPERTY(QVariant score READ score WRITE setScore NOTIFY inputsChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY inputsChanged)
    Q_PROPERTY(bool isRunning READ isRunning WRITE setIsRunning NOTIFY inputsChanged)
    Q_PROPERTY(QVariant peakScore READ peakScore WRITE setPeakScore NOTIFY inputsChanged)
    Q_PROPERTY(QString stageLabel READ stageLabel WRITE setStageLabel NOTIFY inputsChanged)
    Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::benchmark_views::BenchFusePhase fusePhase READ fusePhase WRITE setFusePhase NOTIFY
                   inputsChanged)
    Q_PROPERTY(QVariant fuseStartedAt READ fuseStartedAt WRITE setFuseStartedAt NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    // The number as the view shows it while it counts towards shownScore.
    Q_PROPERTY(double displayedScore READ displayedScore WRITE setDisplayedScore NOTIFY viewChanged)
    // State.
    Q_PROPERTY(double fill READ fill NOTIFY fillChanged)
    Q_PROPERTY(double shownScore READ shownScore NOTIFY shownScoreChanged)
    Q_PROPERTY(bool flash READ flash NOTIFY flashChanged)
    Q_PROPERTY(bool containment READ containment NOTIFY containmentChanged)
    Q_PROPERTY(double heatPulse READ heatPulse NOTIFY heatPulseChanged)
    Q_PROPERTY(bool chargedHold READ chargedHold NOTIFY chargedHoldChanged)
    Q_PROPERTY(kestrova::benchmark_views::ReactorCurve fillCurve READ fillCurve NOTIFY fillCurveChanged)
    Q_PROPERTY(kestrova::benchmark_views::ReactorCurve shownScoreCurve READ shownScoreCurve NOTIFY
                   shownScoreCurveChanged)
    Q_PROPERTY(kestrova::benchmark_views::ReactorCurve heatCurve READ heatCurve NOTIFY heatCurveChanged)
    // What the view draws.
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool drawsFill READ drawsFill NOTIFY viewChanged) // the tube shows `fill` as it animates
    Q_PROPERTY(bool fuseActive READ fuseActive NOTIFY viewChanged)
    Q_PROPERTY(bool atRest READ atRest NOTIFY viewChanged)
    Q_PROPERTY(bool peakMarked READ peakMarked NOTIFY viewChanged)
    Q_PROPERTY(double peakFill READ peakFillValue NOTIFY viewChanged)
    Q_PROPERTY(bool arcShown READ arcShown NOTIFY viewChanged) // the heat ring and the charge arc
    Q_PROPERTY(double arcFraction READ arcFraction NOTIFY viewChanged)
    Q_PROPERTY(bool stageShown READ stageShown NOTIFY viewChanged)
    Q_PROPERTY(double bracketOpacity READ bracketOpacity NOTIFY viewChanged)
    Q_PROPERTY(QString readoutText READ readoutText NOTIFY viewChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY viewChanged)
    Q_PROPERTY(QString accessibilityValueText READ accessibilityValueText NOTIFY viewChanged)
    Q_PROPERTY(bool framesWanted READ framesWanted NOTIFY viewChanged)
public:
    explicit ReactorDrive(QObject* parent = nullptr);
    explicit ReactorDrive(std::unique_ptr<ReactorTimers> timers, QObject* parent = nullptr);
    ~ReactorDrive() override;

    // The station's shared beat (under 30 frames a second, with room for the owner's own changes).
    static constexpr std::chrono::milliseconds frameInterval = benchFrameTick;

    const ReactorInputs& inputs() const { return in_; }
    QVariant score() const;
    void setScore(const QVariant& score);
    double progress() const { return in_.progress; }
    void setProgress(double progress);
    bool isRunning() const { return in_.isRunning; }
    void setIsRunning(bool running);
    QVariant peakScore() const;
    void setPeakScore(const QVariant& peak);
    QString stageLabel() const { return in_.stageLabel; }
    void setStageLabel(const QString& label);
    QString unit() const { return in_.unit; }
    void setUnit(const QString& unit);
    BenchFusePhase fusePhase() const { return in_.fusePhase; }
    void setFusePhase(const BenchFusePhase& phase);
    QVariant fuseStartedAt() const;
    void setFuseStartedAt(const QVariant& startedAt);
    bool reduceMotion() const { return reduce_; }
    void setReduceMotion(bool reduce);
    double displayedScore() const { return displayed_.value_or(shownScore_); }
    void setDisplayedScore(double score);

    double fill() const { return fill_; }
    double shownScore() const { return shownScore_; }
    bool flash() const { return flash_; }
    bool containment() const { return containment_; }
    double heatPulse() const { return heat_; }
    bool chargedHold() const { return chargedHold_; }
    ReactorCurve fillCurve() const { return fillCurve_; }
    ReactorCurve shownScoreCurve() const { return shownCurve_; }
    ReactorCurve heatCurve() const { return heatCurve_; }

    double level() const { return level_; }
    bool drawsFill() const;
    bool fuseActive() const { return in_.fuseActive(); }
    bool atRest() const { return in_.atRest(); }
    bool peakMarked() const;
    double peakFillValue() const { return reactor::peakFill(in_).value_or(0); }
    bool arcShown() const { return in_.isRunning && !in_.fuseActive(); }
    double arcFraction() const;
    bool stageShown() const { return !in_.stageLabel.isEmpty() && arcShown(); }
    double bracketOpacity() const;
    QString readoutText() const { return reactor::readoutText(in_, displayedScore()); }
    QString caption() const { return reactor::caption(in_); }
    QString accessibilityValueText() const { return reactor::accessibilityValueText(in_); }
    bool framesWanted() const;

    double chargeLevel(const QDateTime& t, bool reduceMotion) const;
    // The panel's 1.4-point edge along its cut-corner outline, as a band to fill (SVG path data).
    Q_INVOKABLE QString panelEdge(double width, double height) const;

    // The appear hook: the inputs bound so far are the starting point, and the display settles on them.
    Q_INVOKABLE void appear();
    // The owner's counter moved from `oldCount` to `newCount`: a kick when it grew.
    Q_INVOKABLE void kickOnIncrease(int oldCount, int newCount);
    // Takes the inputs changed since the last pass through the change hooks now (tests; the view's
    // changes are taken on the next pass of the event loop).
    void commit();

    void settle(bool reduceMotion);
    void track(double level, bool reduceMotion);
    void showScore(double value, bool reduceMotion);
    void ignite(bool reduceMotion);
    void beginCharge(bool reduceMotion);
    void landScore(bool reduceMotion);
    void kick();

signals:
    void inputsChanged();
    // The level moves on its own while the fuse burns; the rest of what the view draws changes with
    // the inputs and the state, and its signal comes only when some of it did change.
    void levelChanged();
    void viewChanged();
    void fillChanged();
    void shownScoreChanged();
    void flashChanged();
    void containmentChanged();
    void heatPulseChanged();
    void chargedHoldChanged();
    // Each before its value's signal, so the view animates the change on the new curve.
    void fillCurveChanged();
    void shownScoreCurveChanged();
    void heatCurveChanged();

private:
    void inputChanged();
    void refreshView();
    void armFrames();
    struct View {
        bool drawsFill, fuseActive, atRest, peakMarked, arcShown, stageShown, framesWanted;
        double peakFill, arcFraction, bracketOpacity;
        QString readout, caption, spoken;
        bool operator==(const View&) const = default;
    };
    View view() const;
    double s() const { return in_.score.value_or(0); }
    void setFill(double v, ReactorCurve curve);
    void setShown(double v, ReactorCurve curve);
    void setHeat(double v, ReactorCurve curve);
    void setFlash(bool v);
    void setContainment(bool v);
    void setChargedHold(bool v);
    void later(std::chrono::milliseconds delay, std::function<void()> fire);

    std::unique_ptr<ReactorTimers> timers_;
    ReactorInputs in_;
    bool reduce_ = false;
    std::optional<double> displayed_;

    double fill_ = 0;
    double shownScore_ = 0;
    bool flash_ = false;
    bool containment_ = false;
    double heat_ = 0;
    bool chargedHold_ = false;
    ReactorCurve fillCurve_, shownCurve_, heatCurve_;

    double level_ = 0;
    std::optional<View> view_;
    bool appeared_ = false;
    bool commitPending_ = false;
    bool frameArmed_ = false;
    // What the change hooks last saw.
    double seenLevel_ = 0;
    double seenScore_ = 0;
    BenchFusePhase seenPhase_;
    bool seenRunning_ = false;
};

} // namespace kestrova::benchmark_views
