/*
 * Translates a ReactorCurve into the duration and easing that a QML animation needs. Springs have
 * no set length, so their duration is the settle time and their easing plays the spring over
 * exactly that time. Both read their parameters from springOf, which keeps them in step, so
 * duration and easing must be used together.
 */
#include "benchmark_views/reactor/ReactorCurve.h"

#include "ui/Motion.h"

#include <cmath>

namespace kestrova::benchmark_views {
namespace {

// The one place where spring parameters are chosen; changing a pair alters both the shape and the
// length of the animation.
ui::Spring springOf(ReactorSpring s) {
    switch (s) {
    case ReactorSpring::soft:
        return ui::kSoftSpring;
    case ReactorSpring::snappy:
        return ui::kSnappySpring;
    case ReactorSpring::score:
        return {0.34, 0.72};
    case ReactorSpring::track:
        return {0.32, 0.7};
    case ReactorSpring::land:
        return {0.28, 0.55};
    case ReactorSpring::landScore:
        return {0.3, 0.65};
    case ReactorSpring::landSettle:
        return {0.48, 0.78};
    }
    return ui::kSoftSpring;
}

// The spring over its settle time, exactly at the target at the end (as the kit's springs).
template <ReactorSpring S> qreal springEasing(qreal u) {
    // Written as a negated comparison so that NaN also lands here and gives 0.
    if (!(u > 0)) return 0;
    if (!(u < 1)) return 1;
    const ui::Spring spring = springOf(S);
    // Easing progress runs from 0 to 1, so it is stretched to seconds before the spring is
    // evaluated.
    return ui::springValue(spring, u * ui::springSettleSeconds(spring));
}

// QEasingCurve takes a plain function pointer that cannot carry a captured spring, so each spring
// needs its own template instance. A new enumerator needs a case here and in springOf.
QEasingCurve springCurve(ReactorSpring s) {
    QEasingCurve curve;
    switch (s) {
    case ReactorSpring::soft:
        curve.setCustomType(&springEasing<ReactorSpring::soft>);
        break;
    case ReactorSpring::snappy:
        curve.setCustomType(&springEasing<ReactorSpring::snappy>);
        break;
    case ReactorSpring::score:
        curve.setCustomType(&springEasing<ReactorSpring::score>);
        break;
    case ReactorSpring::track:
        curve.setCustomType(&springEasing<ReactorSpring::track>);
        break;
    case ReactorSpring::land:
        curve.setCustomType(&springEasing<ReactorSpring::land>);
        break;
    case ReactorSpring::landScore:
        curve.setCustomType(&springEasing<ReactorSpring::landScore>);
        break;
    case ReactorSpring::landSettle:
        curve.setCustomType(&springEasing<ReactorSpring::landSettle>);
        break;
    }
    return curve;
}

} // namespace

int ReactorCurve::duration() const {
    switch (kind) {
    case Kind::none:
        return 0;
    case Kind::linear:
    case Kind::easeOut:
        return int(std::lround(seconds * 1000));
    case Kind::spring:
        // The `seconds` field plays no part for springs. For the timed kinds above, 0.35 gives 350
        // ms.
        return int(std::lround(ui::springSettleSeconds(springOf(spring)) * 1000));
    }
    return 0;
}

QEasingCurve ReactorCurve::easing() const {
    switch (kind) {
    // With a duration of 0 the shape has no visible effect, so an immediate change shares the
    // linear curve.
    case Kind::none:
    case Kind::linear:
        return QEasingCurve(QEasingCurve::Linear);
    case Kind::easeOut:
        return ui::kitEasingCurve(ui::KitEasing::EaseOut);
    case Kind::spring:
        return springCurve(spring);
    }
    return {};
}

} // namespace kestrova::benchmark_views
