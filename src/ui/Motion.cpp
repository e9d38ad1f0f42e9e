/*
 * Computes the curves behind the kit's animations and keeps the flag that stills them. Springs and
 * Bezier curves meet in one easing function from share of duration to value; Qt calls it through
 * custom easing curves, and paced figures sample it at beat ends. The reader merges the desktop's
 * preference with the stored setting and refreshes when either reports a change.
 */
#include "ui/Motion.h"

#include "core/UserDefaults.h"
#include "ui/DesktopSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrova::ui {
namespace {

double omega(const Spring& s) { return 2 * std::numbers::pi / s.response; }

} // namespace

double springValue(const Spring& s, double t) {
    if (t <= 0) return 0;
    const double w = omega(s);
    const double z = std::clamp(s.damping, 0.0, 0.999999); // critically damped springs are not used
    // The damped frequency. The clamp on the damping keeps it above zero, as it divides the sine
    // term below.
    const double wd = w * std::sqrt(1 - z * z);
    return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
}

// Solves for the time when the decaying envelope exp(-z w t) / sqrt(1 - z^2) falls to 0.001, so
// later overshoots stay inside it too. The snappy spring (0.32, 0.82) gives about 0.464 s. The
// lower clamp keeps the divisor from reaching zero.
double springSettleSeconds(const Spring& s) {
    const double z = std::clamp(s.damping, 0.01, 0.999999);
    return -std::log(0.001 * std::sqrt(1 - z * z)) / (z * omega(s));
}

double cubicBezierTiming(double x1, double y1, double x2, double y2, double u) {
    // Written as a negation so that NaN also ends here, as 0.
    if (!(u > 0)) return 0;
    if (!(u < 1)) return 1;
    const auto at = [](double p1, double p2, double t) {
        const double s = 1 - t;
        return 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t;
    };
    const auto slope = [](double p1, double p2, double t) {
        const double s = 1 - t;
        return 3 * s * s * p1 + 6 * s * t * (p2 - p1) + 3 * t * t * (1 - p2);
    };
    // Newton's method from t = u, falling back to bisection where the slope vanishes; x(t) rises on [0, 1]
    // for control points inside the unit square.
    double t = u;
    for (int i = 0; i < 8; ++i) {
        const double err = at(x1, x2, t) - u;
        if (std::abs(err) < 1e-7) return at(y1, y2, t);
        const double d = slope(x1, x2, t);
        // Dividing by a nearly flat slope would throw t far off, so bisection takes over.
        if (std::abs(d) < 1e-6) break;
        t = std::clamp(t - err / d, 0.0, 1.0);
    }
    // Keeps the solution between lo and hi, halving the gap each round; 40 rounds bound the loop
    // if the tolerance is not met.
    double lo = 0, hi = 1;
    t = u;
    for (int i = 0; i < 40; ++i) {
        const double x = at(x1, x2, t);
        if (std::abs(x - u) < 1e-7) break;
        (x < u ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    return at(y1, y2, t);
}

double kitEasingValue(KitEasing easing, double u) {
    if (!(u > 0)) return 0;
    // A spring is only within 0.1 % of its target at its settle time, so the end is returned as
    // exactly 1.
    if (!(u < 1)) return 1;
    const auto spring = [u](const Spring& s) { return springValue(s, u * springSettleSeconds(s)); };
    switch (easing) {
    case KitEasing::Ease: return cubicBezierTiming(0.42, 0.0, 0.58, 1.0, u);
    case KitEasing::EaseOut: return cubicBezierTiming(0.0, 0.0, 0.58, 1.0, u);
    case KitEasing::SnappySpring: return spring(kSnappySpring);
    case KitEasing::SoftSpring: return spring(kSoftSpring);
    case KitEasing::ChipSpring: return spring(kChipSpring);
    }
    return u;
}

namespace {
// Qt's custom easing type is a bare function pointer with no room for state, so each easing gets
// its own instantiation.
template <KitEasing E> qreal easingFunction(qreal u) { return kitEasingValue(E, u); }
} // namespace

QEasingCurve kitEasingCurve(KitEasing easing) {
    QEasingCurve curve;
    switch (easing) {
    case KitEasing::Ease: curve.setCustomType(&easingFunction<KitEasing::Ease>); break;
    case KitEasing::EaseOut: curve.setCustomType(&easingFunction<KitEasing::EaseOut>); break;
    case KitEasing::SnappySpring: curve.setCustomType(&easingFunction<KitEasing::SnappySpring>); break;
    case KitEasing::SoftSpring: curve.setCustomType(&easingFunction<KitEasing::SoftSpring>); break;
    case KitEasing::ChipSpring: curve.setCustomType(&easingFunction<KitEasing::ChipSpring>); break;
    }
    return curve;
}

namespace {
constexpr double kPaceStartGrainMs = 5;
} // namespace

// With 450 ms, a start at 1000 and a clock of 1030, the beat ends at 1100 and the curve is read at
// 100/450, about 0.22. A clock of 1090 gives the same value; 1100 moves on to 200/450.
double pacedEasingValue(KitEasing easing, int durationMs, double u, double nowMs) {
    if (!(u > 0)) return kitEasingValue(easing, 0);
    if (!(u < 1) || durationMs <= kPaceMs || !std::isfinite(nowMs)) return kitEasingValue(easing, 1);
    // Where the curve is at the beat's end on the clock: the first frame already moves. The start is
    // rounded so the clock's jitter between frames does not move the value within a beat.
    const double start = std::round((nowMs - u * durationMs) / kPaceStartGrainMs) * kPaceStartGrainMs;
    const double beatEnd = (std::floor(nowMs / kPaceMs) + 1) * kPaceMs;
    return kitEasingValue(easing, std::clamp((beatEnd - start) / durationMs, 0.0, 1.0));
}

StillnessReader::StillnessReader(DesktopSettings* desktop, QObject* parent)
    : QObject(parent), desktop_(desktop ? desktop : &DesktopSettings::instance()) {
    connect(desktop_, &DesktopSettings::preferencesChanged, this, &StillnessReader::refresh);
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String("reduceAppMotion")) refresh();
    });
    refresh();
}

StillnessReader& StillnessReader::instance() {
    static StillnessReader* reader = new StillnessReader; // one flag for the process
    return *reader;
}

StillnessReader* StillnessReader::create(QQmlEngine*, QJSEngine*) {
    // The QML engine would otherwise own the singleton and delete it along with itself, though C++
    // callers and other engines share this object.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void StillnessReader::refresh() {
    const bool system = desktop_->reduceMotion();
    const bool app =
        core::UserDefaults::standard().boolValue(QStringLiteral("reduceAppMotion")).value_or(false);
    // Compares the two flags rather than their union, since both have properties notified by this
    // signal. They are stored before it is emitted, so handlers read the new state.
    const bool changed = system != systemReduce_ || app != appReduce_;
    systemReduce_ = system;
    appReduce_ = app;
    if (changed) emit stillChanged();
}

int StillnessReader::snappySpringDuration() const {
    return int(std::lround(springSettleSeconds(kSnappySpring) * 1000));
}
int StillnessReader::softSpringDuration() const {
    return int(std::lround(springSettleSeconds(kSoftSpring) * 1000));
}

} // namespace kestrova::ui
