#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrova::benchmark_views {

// The springs of the reactor's reactions (response and damping fraction in ReactorCurve.cpp).
enum class ReactorSpring { soft, snappy, score, track, land, landScore, landSettle };

// How the drive's last assignment to a value is to be shown: at once, or over a curve the view runs.
class ReactorCurve {
    Q_GADGET
    QML_VALUE_TYPE(reactorCurve)
    Q_PROPERTY(int duration READ duration) // milliseconds; 0 for at once
    Q_PROPERTY(QEasingCurve easing READ easing)
public:
    enum class Kind { none, linear, easeOut, spring };
    Kind kind = Kind::none;
    double seconds = 0; // linear and easeOut
    ReactorSpring spring = ReactorSpring::soft;

    static ReactorCurve none() { return {}; }
    static ReactorCurve linear(double s) { return {Kind::linear, s, ReactorSpring::soft}; }
    static ReactorCurve easeOut(double s) { return {Kind::easeOut, s, ReactorSpring::soft}; }
    static ReactorCurve springy(ReactorSpring s) { return {Kind::spring, 0, s}; }

    int duration() const;
    QEasingCurve easing() const;
    friend bool operator==(const ReactorCurve& a, const ReactorCurve& b) {
        return a.kind == b.kind && a.seconds == b.seconds && (a.kind != Kind::spring || a.spring == b.spring);
    }
};

} // namespace kestrova::benchmark_views
