#include "ui/Motion.h"

#include "core/UserDefaults.h"
#include "progression/arcade/ArcadeStyle.h"
#include "ui/DesktopSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrova::ui {
namespace {

double omega(const Spring& s) { return 2 * std::numbers::pi / s.response; }

// Slope of the step response (per second).
double springSlope(const Spring& s, double t) {
    const double w = omega(s);
    const double z = std::clamp(s.damping, 0.0, 0.999999);
    const double wd = w * std::sqrt(1 - z * z);
    return w / std::sqrt(1 - z * z) * std::exp(-z * w * t) * std::sin(wd * t);
}

} // namespace

double springValue(const Spring& s, double t) {
    if (t <= 0) return 0;
    const double w = omega(s);
    const double z = std::clamp(s.damping, 0.0, 0.999999); // critically damped springs are not used
    const double wd = w * std::sqrt(1 - z * z);
    return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
}

double springSettleSeconds(const Spring& s) {
    const double z = std::clamp(s.damping, 0.01, 0.999999);
    return -std::log(0.001 * std::sqrt(1 - z * z)) / (z * omega(s));
}

QList<qreal> springBezierCurve(const Spring& s, int segments) {
    segments = std::max(1, segments);
    const double total = springSettleSeconds(s);
    QList<qreal> out;
    const double h = 1.0 / segments; // in normalised time
    for (int i = 0; i < segments; ++i) {
        const double u0 = i * h, u1 = (i + 1) * h;
        const double x0 = springValue(s, u0 * total);
        const double x1 = i + 1 == segments ? 1.0 : springValue(s, u1 * total);
        const double d0 = springSlope(s, u0 * total) * total; // slope per unit of normalised time
        const double d1 = i + 1 == segments ? 0.0 : springSlope(s, u1 * total) * total;
        out << u0 + h / 3 << x0 + d0 * h / 3 << u1 - h / 3 << x1 - d1 * h / 3 << u1 << x1;
    }
    return out;
}

QList<qreal> easeInOutCurve() { return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0}; }

StillnessReader::StillnessReader(DesktopSettings* desktop, QObject* parent)
    : QObject(parent), desktop_(desktop ? desktop : &DesktopSettings::instance()) {
    connect(desktop_, &DesktopSettings::preferencesChanged, this, &StillnessReader::refresh);
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String("reduceAppMotion")) refresh();
    });
    refresh();
}

StillnessReader& StillnessReader::instance() {
    // One flag for the process; it alone drives the arcade primitives' flag.
    static StillnessReader* reader = [] {
        auto* r = new StillnessReader;
        r->publishesToArcade_ = true;
        arcade::ArcadeStyle::instance().setStill(r->still());
        arcade::ArcadeStyle::instance().setSoftSpring(r->softSpringCurve(), r->softSpringDuration());
        return r;
    }();
    return *reader;
}

StillnessReader* StillnessReader::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void StillnessReader::refresh() {
    const bool system = desktop_->reduceMotion();
    const bool app =
        core::UserDefaults::standard().boolValue(QStringLiteral("reduceAppMotion")).value_or(false);
    const bool changed = system != systemReduce_ || app != appReduce_;
    systemReduce_ = system;
    appReduce_ = app;
    if (publishesToArcade_) arcade::ArcadeStyle::instance().setStill(still());
    if (changed) emit stillChanged();
}

QList<qreal> StillnessReader::snappySpringCurve() const { return springBezierCurve(kSnappySpring); }
int StillnessReader::snappySpringDuration() const {
    return int(std::lround(springSettleSeconds(kSnappySpring) * 1000));
}
QList<qreal> StillnessReader::softSpringCurve() const { return springBezierCurve(kSoftSpring); }
int StillnessReader::softSpringDuration() const {
    return int(std::lround(springSettleSeconds(kSoftSpring) * 1000));
}

} // namespace kestrova::ui
