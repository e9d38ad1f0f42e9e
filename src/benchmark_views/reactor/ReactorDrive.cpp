/*
 * Keeps the reactor gauge's state in step with its inputs. A setter that sees a real change stores
 * it and goes through inputChanged(), which refreshes the derived view at once and, after
 * appear(), queues one commit(). commit() compares the inputs with the seen values and runs the
 * reactions, which move fill, number, heat, flash, containment and hold through private setters.
 * Those setters signal a change and, where the drawn view depends on the value, call
 * refreshView(), which also keeps the frame loop going. Delays and the current time come from
 * timers_, so the order of events can be driven from outside.
 */
#include "benchmark_views/reactor/ReactorDrive.h"

#include "ui/arcade/ArcadeGeometry.h"

#include <QPainterPathStroker>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {
namespace {

using namespace std::chrono_literals;
using Kind = BenchFusePhase::Kind;

// Turns a loosely typed value into a number or nothing: 12 gives 12, the text "abc" gives nothing.
// The null test comes first because a null value of a numeric type would otherwise convert to a
// plausible 0.
std::optional<double> number(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

} // namespace

void QtReactorTimers::after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fire) {
    // The owner is the timer's context object, which ties the call to its lifetime. A precise
    // timer is asked for because a coarse one may be off by several percent, which would show in
    // delays as short as 80 ms.
    QTimer::singleShot(delay, Qt::PreciseTimer, owner, std::move(fire));
}

ReactorDrive::ReactorDrive(QObject* parent) : ReactorDrive(std::make_unique<QtReactorTimers>(), parent) {}

ReactorDrive::ReactorDrive(std::unique_ptr<ReactorTimers> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {}

ReactorDrive::~ReactorDrive() = default;

QVariant ReactorDrive::score() const {
    return in_.score ? QVariant(*in_.score) : QVariant();
}
QVariant ReactorDrive::peakScore() const {
    return in_.peakScore ? QVariant(*in_.peakScore) : QVariant();
}
QVariant ReactorDrive::fuseStartedAt() const {
    return in_.fuseStartedAt ? QVariant(*in_.fuseStartedAt) : QVariant();
}

void ReactorDrive::setScore(const QVariant& score) {
    const auto v = number(score);
    // No score and a score of 0 differ here, so going from one to the other refreshes the readout,
    // although s() maps both to 0 and showScore() is not run for it.
    if (v == in_.score) return;
    in_.score = v;
    inputChanged();
}

void ReactorDrive::setProgress(double progress) {
    // NaN does not equal itself, so without the second test a NaN progress set again would count
    // as a change and queue another pass.
    if (progress == in_.progress || (std::isnan(progress) && std::isnan(in_.progress))) return;
    in_.progress = progress;
    inputChanged();
}

void ReactorDrive::setIsRunning(bool running) {
    if (running == in_.isRunning) return;
    in_.isRunning = running;
    inputChanged();
}

void ReactorDrive::setPeakScore(const QVariant& peak) {
    const auto v = number(peak);
    if (v == in_.peakScore) return;
    in_.peakScore = v;
    inputChanged();
}

void ReactorDrive::setStageLabel(const QString& label) {
    if (label == in_.stageLabel) return;
    in_.stageLabel = label;
    inputChanged();
}

void ReactorDrive::setUnit(const QString& unit) {
    if (unit == in_.unit) return;
    in_.unit = unit;
    inputChanged();
}

void ReactorDrive::setFusePhase(const BenchFusePhase& phase) {
    if (phase == in_.fusePhase) return;
    in_.fusePhase = phase;
    inputChanged();
}

void ReactorDrive::setFuseStartedAt(const QVariant& startedAt) {
    std::optional<QDateTime> v;
    // The type must be exactly QDateTime, with no conversion: a date given as text clears the
    // start, as does an invalid date.
    if (startedAt.metaType() == QMetaType::fromType<QDateTime>() && startedAt.toDateTime().isValid())
        v = startedAt.toDateTime();
    if (v == in_.fuseStartedAt) return;
    in_.fuseStartedAt = v;
    inputChanged();
}

void ReactorDrive::setReduceMotion(bool reduce) {
    if (reduce == reduce_) return;
    reduce_ = reduce;
    inputChanged();
}

void ReactorDrive::setDisplayedScore(double score) {
    // This value is fed back by the view's own counting animation, so it refreshes the readout but
    // skips inputChanged(); otherwise the steps of the count would queue passes of the change
    // hooks.
    if (displayed_ == score) return;
    displayed_ = score;
    refreshView();
}

bool ReactorDrive::drawsFill() const {
    // The same case in which reactor::chargeLevel() returns `fill` itself: fuse idle, no score, no
    // run. The two must stay in step.
    return !in_.fuseActive() && !in_.score && !in_.isRunning;
}

bool ReactorDrive::peakMarked() const {
    const auto peak = reactor::peakFill(in_);
    // With a full tube at 2000 points, 0.02 is 40 points: a peak of 40 gets no mark, one of 41
    // does.
    return peak && *peak > 0.02;
}

double ReactorDrive::arcFraction() const {
    return reactor::progressShare(in_.progress);
}

double ReactorDrive::bracketOpacity() const {
    if (in_.atRest() && !flash_) return containment_ ? 0.9 : 0.55;
    return 0.9;
}

bool ReactorDrive::framesWanted() const {
    const BenchFusePhase& phase = in_.fusePhase;
    // These are the conditions under which reactor::chargeLevel() reads the clock. A looser test
    // here would tick with nothing moving; a stricter one would freeze the level between inputs.
    return phase.kind == Kind::burning && !reduce_ && in_.fuseStartedAt && phase.total > 0;
}

double ReactorDrive::chargeLevel(const QDateTime& t, bool reduceMotion) const {
    return reactor::chargeLevel(in_, fill_, chargedHold_, t, reduceMotion);
}

QString ReactorDrive::panelEdge(double width, double height) const {
    QPainterPathStroker pen;
    pen.setWidth(1.4);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    // Negative sizes count as 0, so the box is not inverted. The stroke is centred on the outline,
    // so half of its width, 0.7, lies outside the box.
    const QRectF box(0, 0, std::max(width, 0.0), std::max(height, 0.0));
    return arcade::svgPathData(pen.createStroke(arcade::arcadeOutline(box, arcade::kPanelCut)));
}

void ReactorDrive::inputChanged() {
    emit inputsChanged();
    refreshView();
    // Before appear() the inputs just gather. Afterwards the pending flag folds several changes
    // into one pass: if isRunning turns false just before the score arrives, a single commit()
    // sees both and lands the score instead of settling without one.
    if (!appeared_ || commitPending_) return;
    commitPending_ = true;
    later(0ms, [this] { commit(); });
}

ReactorDrive::View ReactorDrive::view() const {
    // Filled by position, so the order must match the fields of View. Two swapped booleans would
    // still compile.
    return {drawsFill(),
            fuseActive(),
            atRest(),
            peakMarked(),
            arcShown(),
            stageShown(),
            framesWanted(),
            peakFillValue(),
            arcFraction(),
            bracketOpacity(),
            readoutText(),
            caption(),
            accessibilityValueText()};
}

void ReactorDrive::refreshView() {
    // The level is stored before its signal goes out, so a handler that reads it gets the new
    // value.
    if (const double level = chargeLevel(timers_->now(), reduce_); level != level_) {
        level_ = level;
        emit levelChanged();
    }
    // Only what changed reaches the view: a binding re-run for nothing still redraws some items.
    if (View now = view(); now != view_) {
        view_ = std::move(now);
        emit viewChanged();
    }
    armFrames();
}

void ReactorDrive::armFrames() {
    // refreshView() comes through here on many paths; the flag keeps a single chain of ticks
    // instead of starting another on each call.
    if (frameArmed_ || !framesWanted()) return;
    frameArmed_ = true;
    later(untilNextBenchFrame(timers_->now().toMSecsSinceEpoch()), [this] {
        // Cleared before refreshView(), which arms the next tick through armFrames(); with the
        // flag still set the chain would end after one frame. If the fuse stopped meanwhile, the
        // next line ends it.
        frameArmed_ = false;
        if (!framesWanted()) return;
        refreshView();
    });
}

void ReactorDrive::appear() {
    appeared_ = true;
    // Recording the inputs as seen keeps the first commit() from treating them as changes: a drive
    // that appears while already igniting does not play ignite(). The level is recorded after
    // settle(), which may move the state it depends on.
    seenScore_ = s();
    seenPhase_ = in_.fusePhase;
    seenRunning_ = in_.isRunning;
    settle(reduce_);
    seenLevel_ = chargeLevel(timers_->now(), reduce_);
}

// The change hooks in their order, over everything that changed since the last pass.
void ReactorDrive::commit() {
    // Cleared before the reactions run, so an input changed by one of their signal handlers can
    // queue a further pass.
    commitPending_ = false;
    if (!appeared_) return;
    const bool r = reduce_;
    // Later hooks override earlier ones, so the order matters. When a run ends with a score of
    // 1000, track() first aims the fill at 0.5, showScore() sets the number, and landScore() then
    // has the last word with its own curves and overshoot.
    if (const double level = chargeLevel(timers_->now(), r); level != seenLevel_) {
        seenLevel_ = level;
        track(level, r);
    }
    if (s() != seenScore_) {
        seenScore_ = s();
        showScore(seenScore_, r);
    }
    if (!(in_.fusePhase == seenPhase_)) {
        seenPhase_ = in_.fusePhase;
        // Entering ignition is the one phase change with a reaction of its own; a burning fuse
        // moves the tube through the level hook above.
        if (in_.fusePhase.kind == Kind::igniting) ignite(r);
    }
    if (in_.isRunning != seenRunning_) {
        seenRunning_ = in_.isRunning;
        if (in_.isRunning) {
            beginCharge(r);
        } else {
            // The hold is released first: with it set, a run without a score reads as a full tube.
            setChargedHold(false);
            if (!in_.score)
                settle(r);
            else
                landScore(r);
        }
    }
    // The reactions moved the state; the level hook measures the next change from here.
    seenLevel_ = chargeLevel(timers_->now(), r);
}

void ReactorDrive::kickOnIncrease(int oldCount, int newCount) {
    if (newCount > oldCount) kick();
}

void ReactorDrive::settle(bool r) {
    // At rest without a score this returns fill_ itself, so the tube stays where it is and just
    // its curve may change. With a score of 500 it aims at 0.25.
    const double level = chargeLevel(timers_->now(), r);
    setFill(level, r ? ReactorCurve::none() : ReactorCurve::springy(ReactorSpring::soft));
    setShown(s(), r ? ReactorCurve::none() : ReactorCurve::springy(ReactorSpring::snappy));
}

void ReactorDrive::track(double level, bool r) {
    if (r) {
        setFill(level, ReactorCurve::none());
        setShown(s(), ReactorCurve::none());
        return;
    }
    setFill(level,
            in_.fuseActive() ? ReactorCurve::linear(0.08) : ReactorCurve::springy(ReactorSpring::track));
    setShown(s(), ReactorCurve::springy(ReactorSpring::score));
}

void ReactorDrive::showScore(double value, bool r) {
    setShown(value, r ? ReactorCurve::none() : ReactorCurve::springy(ReactorSpring::score));
}

void ReactorDrive::ignite(bool r) {
    // The hold outlasts the igniting phase: once the fuse is idle and the run is on without a
    // score, it keeps the level at 1 instead of dropping it to the progress so far.
    setChargedHold(true);
    setFill(1, ReactorCurve::none());
    setContainment(true);
    setFlash(!r);
    setHeat(r ? 0.5 : 1.0, ReactorCurve::none());
    later(r ? 80ms : 260ms, [this, r] {
        setContainment(false);
        setFlash(false);
        setHeat(0.55, r ? ReactorCurve::none() : ReactorCurve::easeOut(0.45));
    });
}

void ReactorDrive::beginCharge(bool r) {
    // After ignition the heat stands at 0.55 or more, so a run that follows a fuse gets no second
    // jump; one started cold does. The hold below is set before the level is read, or a run at
    // progress 0 would track to an empty tube.
    if (heat_ < 0.4) setHeat(r ? 0.45 : 0.8, ReactorCurve::none());
    setChargedHold(true);
    track(chargeLevel(timers_->now(), r), r);
    later(r ? 120ms : 420ms,
          [this, r] { setHeat(0.4, r ? ReactorCurve::none() : ReactorCurve::easeOut(0.5)); });
}

void ReactorDrive::landScore(bool r) {
    setChargedHold(false);
    const double level = chargeLevel(timers_->now(), r);
    // Reduced motion goes straight to the final values, with no overshoot, flash or follow-up.
    if (r) {
        setFill(level, ReactorCurve::none());
        setShown(s(), ReactorCurve::none());
        return;
    }
    const ReactorCurve land = ReactorCurve::springy(ReactorSpring::land);
    // A score of 1000 gives level 0.5: the fill first aims at 0.56, then settles back to 0.5 after
    // 260 ms. At 1960 points, 0.98 is capped at 1.
    setFill(std::min(level + 0.06, 1.0), land); // the overshoot, never past a full tube
    setFlash(true);
    setHeat(1, land);
    setShown(s(), ReactorCurve::springy(ReactorSpring::landScore));
    later(260ms, [this, level] {
        setFill(level, ReactorCurve::springy(ReactorSpring::landSettle));
        setFlash(false);
        setHeat(0, ReactorCurve::easeOut(0.4));
    });
}

// The same with or without reduced motion.
void ReactorDrive::kick() {
    // Fill, number and hold are left alone, so a kick can play on top of the other reactions.
    setFlash(true);
    setHeat(1, ReactorCurve::none());
    later(180ms, [this] {
        setFlash(false);
        setHeat(0.45, ReactorCurve::easeOut(0.35));
    });
}

void ReactorDrive::later(std::chrono::milliseconds delay, std::function<void()> fire) {
    // Passing the drive as owner is what lets the callbacks capture `this`: they are dropped once
    // it is destroyed.
    timers_->after(delay, this, std::move(fire));
}

void ReactorDrive::setFill(double v, ReactorCurve curve) {
    // The curve is stored and signalled even when the value stays the same. The refresh at the end
    // is needed because the resting level is the fill.
    if (!(curve == fillCurve_)) {
        fillCurve_ = curve;
        emit fillCurveChanged();
    }
    if (v == fill_) return;
    fill_ = v;
    emit fillChanged();
    refreshView();
}

void ReactorDrive::setShown(double v, ReactorCurve curve) {
    if (!(curve == shownCurve_)) {
        shownCurve_ = curve;
        emit shownScoreCurveChanged();
    }
    if (v == shownScore_) return;
    shownScore_ = v;
    emit shownScoreChanged();
    refreshView();
}

void ReactorDrive::setHeat(double v, ReactorCurve curve) {
    if (!(curve == heatCurve_)) {
        heatCurve_ = curve;
        emit heatCurveChanged();
    }
    // No refresh follows, unlike in the other setters, because neither the level nor View depends
    // on the heat.
    if (v == heat_) return;
    heat_ = v;
    emit heatPulseChanged();
}

void ReactorDrive::setFlash(bool v) {
    if (v == flash_) return;
    flash_ = v;
    emit flashChanged();
    refreshView();
}

void ReactorDrive::setContainment(bool v) {
    if (v == containment_) return;
    containment_ = v;
    emit containmentChanged();
    refreshView();
}

void ReactorDrive::setChargedHold(bool v) {
    if (v == chargedHold_) return;
    chargedHold_ = v;
    emit chargedHoldChanged();
    refreshView();
}

} // namespace kestrova::benchmark_views
