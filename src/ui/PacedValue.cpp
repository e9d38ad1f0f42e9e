#include "ui/PacedValue.h"

#include <QList>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace kestrova::ui {
namespace {

double steadyClockMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
double (*clockMs)() = &steadyClockMs;

KitEasing kitEasing(PacedValue::Curve curve) {
    switch (curve) {
    case PacedValue::Curve::Ease: return KitEasing::Ease;
    case PacedValue::Curve::EaseOut: return KitEasing::EaseOut;
    case PacedValue::Curve::SnappySpring: return KitEasing::SnappySpring;
    case PacedValue::Curve::SoftSpring: return KitEasing::SoftSpring;
    }
    return KitEasing::Ease;
}

} // namespace

// The one beat of the process: a timer that fires on each whole kPaceMs of the steady clock while any
// value is on its way, and not at all otherwise. Main thread only, as the values are.
class PaceBeat : public QObject {
public:
    static PaceBeat& instance() {
        static PaceBeat* beat = new PaceBeat; // lives as long as the process
        return *beat;
    }
    void join(PacedValue* v) {
        if (!moving_.contains(v)) moving_.append(v);
        arm();
    }
    void leave(PacedValue* v) {
        moving_.removeOne(v);
        if (moving_.isEmpty()) timer_.stop();
    }
    void beat() {
        const double now = clockMs();
        const QList<PacedValue*> moving = moving_; // a value may leave while it steps
        for (PacedValue* v : moving) v->step(now);
        if (!moving_.isEmpty()) arm();
    }

private:
    PaceBeat() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &PaceBeat::beat);
    }
    void arm() {
        if (timer_.isActive()) return;
        const double now = clockMs();
        const double next = (std::floor(now / kPaceMs) + 1) * kPaceMs;
        timer_.start(std::max(1, int(std::ceil(next - now))));
    }
    QList<PacedValue*> moving_;
    QTimer timer_;
};

PacedValue::PacedValue(QObject* parent) : QObject(parent) {}

PacedValue::~PacedValue() {
    if (running_) PaceBeat::instance().leave(this);
}

void PacedValue::setClockForTesting(double (*clock)()) { clockMs = clock ? clock : &steadyClockMs; }
void PacedValue::beatForTesting() { PaceBeat::instance().beat(); }

int PacedValue::duration() const {
    if (duration_ >= 0) return duration_;
    switch (curve_) {
    case Curve::Ease:
    case Curve::EaseOut: return int(kEaseSeconds * 1000);
    case Curve::SnappySpring: return int(std::lround(springSettleSeconds(kSnappySpring) * 1000));
    case Curve::SoftSpring: return int(std::lround(springSettleSeconds(kSoftSpring) * 1000));
    }
    return 0;
}

void PacedValue::setDuration(int ms) {
    if (ms == duration_) return;
    duration_ = ms;
    emit durationChanged();
}

void PacedValue::setCurve(Curve curve) {
    if (curve == curve_) return;
    curve_ = curve;
    emit curveChanged();
}

void PacedValue::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    emit stillChanged();
    if (still_) finish();
}

void PacedValue::setTarget(double target) {
    const bool first = !targetSet_;
    targetSet_ = true;
    if (target == target_ && !first) return;
    target_ = target;
    emit targetChanged();
    // The first target is where the figure starts, not a move.
    if (first || still_ || !std::isfinite(target) || !std::isfinite(value_)) {
        finish();
        return;
    }
    moveFrom(value_);
}

void PacedValue::run(double from, double to) {
    targetSet_ = true;
    if (to != target_) {
        target_ = to;
        emit targetChanged();
    }
    if (still_ || !std::isfinite(from) || !std::isfinite(to)) {
        finish();
        return;
    }
    moveFrom(from);
}

void PacedValue::finish() {
    setRunning(false);
    setValue(target_);
}

void PacedValue::moveFrom(double from) {
    from_ = from;
    startMs_ = clockMs();
    setRunning(true);
    // The first frame already moves: the value is where the curve is at the end of this beat.
    step(startMs_);
}

void PacedValue::step(double nowMs) {
    if (!running_) return;
    const int ms = duration();
    const double u = ms > 0 ? (nowMs - startMs_) / ms : 1;
    if (!(u < 1) || ms <= kPaceMs) {
        finish();
        return;
    }
    // A curve that ends before this beat does lands on the target itself, and leaves the beat.
    const double beatEnd = (std::floor(nowMs / kPaceMs) + 1) * kPaceMs;
    if (beatEnd - startMs_ >= ms) {
        finish();
        return;
    }
    // A step at the very start still lands where the curve is at this beat's end: the first frame moves.
    setValue(from_ + (target_ - from_) * pacedEasingValue(kitEasing(curve_), ms, std::max(u, 1.0 / ms), nowMs));
}

void PacedValue::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    emit valueChanged();
}

void PacedValue::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    if (running_)
        PaceBeat::instance().join(this);
    else
        PaceBeat::instance().leave(this);
    emit runningChanged();
}

} // namespace kestrova::ui
