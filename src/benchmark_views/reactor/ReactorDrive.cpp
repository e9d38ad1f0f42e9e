#include "benchmark_views/reactor/ReactorDrive.h"

#include "progression/arcade/ArcadeGeometry.h"
#include "ui/Motion.h"

#include <QPainterPathStroker>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {
namespace {

using namespace std::chrono_literals;
using Kind = BenchFusePhase::Kind;

constexpr double kFullScore = 2000; // a full tube

ui::Spring springOf(ReactorSpring s) {
    switch (s) {
    case ReactorSpring::soft: return ui::kSoftSpring;
    case ReactorSpring::snappy: return ui::kSnappySpring;
    case ReactorSpring::score: return {0.34, 0.72};
    case ReactorSpring::track: return {0.32, 0.7};
    case ReactorSpring::land: return {0.28, 0.55};
    case ReactorSpring::landScore: return {0.3, 0.65};
    case ReactorSpring::landSettle: return {0.48, 0.78};
    }
    return ui::kSoftSpring;
}

// The spring over its settle time, exactly at the target at the end (as the kit's springs).
template <ReactorSpring S> qreal springEasing(qreal u) {
    if (!(u > 0)) return 0;
    if (!(u < 1)) return 1;
    const ui::Spring spring = springOf(S);
    return ui::springValue(spring, u * ui::springSettleSeconds(spring));
}

QEasingCurve springCurve(ReactorSpring s) {
    QEasingCurve curve;
    switch (s) {
    case ReactorSpring::soft: curve.setCustomType(&springEasing<ReactorSpring::soft>); break;
    case ReactorSpring::snappy: curve.setCustomType(&springEasing<ReactorSpring::snappy>); break;
    case ReactorSpring::score: curve.setCustomType(&springEasing<ReactorSpring::score>); break;
    case ReactorSpring::track: curve.setCustomType(&springEasing<ReactorSpring::track>); break;
    case ReactorSpring::land: curve.setCustomType(&springEasing<ReactorSpring::land>); break;
    case ReactorSpring::landScore: curve.setCustomType(&springEasing<ReactorSpring::landScore>); break;
    case ReactorSpring::landSettle: curve.setCustomType(&springEasing<ReactorSpring::landSettle>); break;
    }
    return curve;
}

// Clamped into 0...1; what is not a number counts as 0.
double unit01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

std::optional<double> number(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString percent(double share) { return QString::asprintf("%.0f", share * 100); }

} // namespace

int ReactorCurve::duration() const {
    switch (kind) {
    case Kind::none: return 0;
    case Kind::linear:
    case Kind::easeOut: return int(std::lround(seconds * 1000));
    case Kind::spring: return int(std::lround(ui::springSettleSeconds(springOf(spring)) * 1000));
    }
    return 0;
}

QEasingCurve ReactorCurve::easing() const {
    switch (kind) {
    case Kind::none:
    case Kind::linear: return QEasingCurve(QEasingCurve::Linear);
    case Kind::easeOut: return ui::kitEasingCurve(ui::KitEasing::EaseOut);
    case Kind::spring: return springCurve(spring);
    }
    return {};
}

namespace reactor {

double chargeLevel(const ReactorInputs& in, double fill, bool chargedHold, const QDateTime& t, bool reduceMotion) {
    const BenchFusePhase& phase = in.fusePhase;
    switch (phase.kind) {
    case Kind::igniting: return 1;
    case Kind::burning:
        if (!reduceMotion && in.fuseStartedAt && phase.total > 0)
            return unit01(double(in.fuseStartedAt->msecsTo(t)) / 1000 / phase.total);
        if (phase.total <= 0) return 1;
        // Whole-second steps, divided as floating point (4 s of 10 is 0.4).
        return double(phase.total - phase.left) / phase.total;
    case Kind::idle: break;
    }
    if (in.score) return unit01(*in.score / kFullScore);
    if (!in.isRunning) return fill;
    if (chargedHold) return 1;
    return unit01(finiteOr0(in.progress));
}

std::optional<double> peakFill(const ReactorInputs& in) {
    if (!in.atRest() || !in.peakScore) return std::nullopt;
    return unit01(*in.peakScore / kFullScore);
}

QString readoutText(const ReactorInputs& in, double shownScore) {
    if (in.fusePhase.kind == Kind::burning) return QString::number(in.fusePhase.left);
    if (in.fusePhase.kind == Kind::igniting) return QStringLiteral("FULL");
    if (!in.score) {
        if (!in.isRunning) return QStringLiteral("—");
        if (!(in.progress > 0.01)) return QStringLiteral("FULL");
        return percent(std::min(finiteOr0(in.progress), 1.0)) + u'%';
    }
    return QString::asprintf("%.0f", shownScore);
}

QString caption(const ReactorInputs& in) {
    if (in.fusePhase.kind == Kind::burning) return QStringLiteral("CHARGING");
    if (in.fusePhase.kind == Kind::igniting) return QStringLiteral("IGNITION");
    if (in.isRunning) return in.progress > 0.01 ? QStringLiteral("BOOST") : QStringLiteral("IGNITION");
    return in.unit.toUpper();
}

QString accessibilityValueText(const ReactorInputs& in) {
    if (in.fusePhase.kind == Kind::burning)
        return QStringLiteral("Charging, ") + QString::number(in.fusePhase.left) + QStringLiteral(" seconds left");
    if (in.fusePhase.kind == Kind::igniting) return QStringLiteral("Full, igniting");
    if (in.isRunning) return QStringLiteral("Charging, ") + percent(unit01(finiteOr0(in.progress))) + QStringLiteral(" percent");
    if (!in.score) return QStringLiteral("No score yet");
    return QString::asprintf("%.0f points", *in.score);
}

} // namespace reactor

void QtReactorTimers::after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fire) {
    QTimer::singleShot(delay, Qt::PreciseTimer, owner, std::move(fire));
}

ReactorDrive::ReactorDrive(QObject* parent) : ReactorDrive(std::make_unique<QtReactorTimers>(), parent) {}

ReactorDrive::ReactorDrive(std::unique_ptr<ReactorTimers> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {}

ReactorDrive::~ReactorDrive() = default;

QVariant ReactorDrive::score() const { return in_.score ? QVariant(*in_.score) : QVariant(); }
QVariant ReactorDrive::peakScore() const { return in_.peakScore ? QVariant(*in_.peakScore) : QVariant(); }
QVariant ReactorDrive::fuseStartedAt() const { return in_.fuseStartedAt ? QVariant(*in_.fuseStartedAt) : QVariant(); }

void ReactorDrive::setScore(const QVariant& score) {
    const auto v = number(score);
    if (v == in_.score) return;
    in_.score = v;
    inputChanged();
}

void ReactorDrive::setProgress(double progress) {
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
    if (displayed_ == score) return;
    displayed_ = score;
    refreshView();
}

bool ReactorDrive::drawsFill() const { return !in_.fuseActive() && !in_.score && !in_.isRunning; }

bool ReactorDrive::peakMarked() const {
    const auto peak = reactor::peakFill(in_);
    return peak && *peak > 0.02;
}

double ReactorDrive::arcFraction() const { return unit01(finiteOr0(in_.progress)); }

double ReactorDrive::bracketOpacity() const {
    if (in_.atRest() && !flash_) return containment_ ? 0.9 : 0.55;
    return 0.9;
}

bool ReactorDrive::framesWanted() const {
    const BenchFusePhase& phase = in_.fusePhase;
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
    const QRectF box(0, 0, std::max(width, 0.0), std::max(height, 0.0));
    return arcade::svgPathData(pen.createStroke(arcade::arcadeOutline(box, arcade::kPanelCut)));
}

void ReactorDrive::inputChanged() {
    emit inputsChanged();
    refreshView();
    if (!appeared_ || commitPending_) return;
    commitPending_ = true;
    later(0ms, [this] { commit(); });
}

ReactorDrive::View ReactorDrive::view() const {
    return {drawsFill(),      fuseActive(),  atRest(),       peakMarked(), arcShown(),
            stageShown(),     framesWanted(), peakFillValue(), arcFraction(), bracketOpacity(),
            readoutText(),    caption(),     accessibilityValueText()};
}

void ReactorDrive::refreshView() {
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
    if (frameArmed_ || !framesWanted()) return;
    frameArmed_ = true;
    later(frameInterval, [this] {
        frameArmed_ = false;
        if (!framesWanted()) return;
        refreshView();
    });
}

void ReactorDrive::appear() {
    appeared_ = true;
    seenScore_ = s();
    seenPhase_ = in_.fusePhase;
    seenRunning_ = in_.isRunning;
    settle(reduce_);
    seenLevel_ = chargeLevel(timers_->now(), reduce_);
}

// The change hooks in their order, over everything that changed since the last pass.
void ReactorDrive::commit() {
    commitPending_ = false;
    if (!appeared_) return;
    const bool r = reduce_;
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
        if (in_.fusePhase.kind == Kind::igniting) ignite(r);
    }
    if (in_.isRunning != seenRunning_) {
        seenRunning_ = in_.isRunning;
        if (in_.isRunning) {
            beginCharge(r);
        } else {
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
    setFill(level, in_.fuseActive() ? ReactorCurve::linear(0.08) : ReactorCurve::springy(ReactorSpring::track));
    setShown(s(), ReactorCurve::springy(ReactorSpring::score));
}

void ReactorDrive::showScore(double value, bool r) {
    setShown(value, r ? ReactorCurve::none() : ReactorCurve::springy(ReactorSpring::score));
}

void ReactorDrive::ignite(bool r) {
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
    if (heat_ < 0.4) setHeat(r ? 0.45 : 0.8, ReactorCurve::none());
    setChargedHold(true);
    track(chargeLevel(timers_->now(), r), r);
    later(r ? 120ms : 420ms, [this, r] { setHeat(0.4, r ? ReactorCurve::none() : ReactorCurve::easeOut(0.5)); });
}

void ReactorDrive::landScore(bool r) {
    setChargedHold(false);
    const double level = chargeLevel(timers_->now(), r);
    if (r) {
        setFill(level, ReactorCurve::none());
        setShown(s(), ReactorCurve::none());
        return;
    }
    const ReactorCurve land = ReactorCurve::springy(ReactorSpring::land);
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
    setFlash(true);
    setHeat(1, ReactorCurve::none());
    later(180ms, [this] {
        setFlash(false);
        setHeat(0.45, ReactorCurve::easeOut(0.35));
    });
}

void ReactorDrive::later(std::chrono::milliseconds delay, std::function<void()> fire) {
    timers_->after(delay, this, std::move(fire));
}

void ReactorDrive::setFill(double v, ReactorCurve curve) {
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
