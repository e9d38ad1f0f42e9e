#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QQmlEngine>

namespace kestrova::ui {

class DesktopSettings;

// A spring as a response time and a damping fraction; the step response of a damped oscillator whose
// undamped period is the response.
struct Spring {
    double response;
    double damping;
};
inline constexpr Spring kSnappySpring{0.32, 0.82};
inline constexpr Spring kSoftSpring{0.45, 0.9};
inline constexpr Spring kChipSpring{0.38, 0.62};
inline constexpr double kEaseSeconds = 0.45;
inline constexpr double kSlowEaseSeconds = 0.55;

// Position of the spring at t seconds after a unit step (0 at rest, 1 at the target).
double springValue(const Spring& spring, double t);
// Time until the spring stays within 0.1 % of its target.
double springSettleSeconds(const Spring& spring);
// A cubic Bezier timing curve from (0,0) to (1,1) with control points (x1,y1) and (x2,y2), evaluated at
// the share u of its duration (x is solved for u, then y returned).
double cubicBezierTiming(double x1, double y1, double x2, double y2, double u);

// The kit's animations as easing curves of our own. Qt 6.4's BezierSpline easing keeps room for ten
// segments and writes past it for longer splines (the springs had twelve), so no curve is handed to
// Qt's Bezier easing: each one is a function that Qt calls.
enum class KitEasing { Ease, EaseOut, SnappySpring, SoftSpring, ChipSpring };
// The curve's value at the share u of its duration: the spring over its settle time, exactly 1 at the end.
double kitEasingValue(KitEasing easing, double u);
QEasingCurve kitEasingCurve(KitEasing easing);

// Figures that a sampling pass moves all at once (values, gauges, bars, charts) step on one shared beat
// instead of on every frame (PacedValue): a curve of `durationMs` whose value changes only when the
// steady clock crosses a whole kPaceMs, so figures that a pass started a frame or two apart draw on the
// same few frames.
inline constexpr int kPaceMs = 100;
// The value a paced curve holds at the share u of its duration when the steady clock reads nowMs: where
// the curve will be at the end of the current beat.
double pacedEasingValue(KitEasing easing, int durationMs, double u, double nowMs);

// The stillness flag: the desktop's Reduce Motion, or else the "reduceAppMotion" setting (default off).
// While it is set, every animated view applies changes at once. QML reads it as Motion.still.
class StillnessReader : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
    Q_PROPERTY(bool systemReduce READ systemReduce NOTIFY stillChanged)
    Q_PROPERTY(bool appReduce READ appReduce NOTIFY stillChanged)
    Q_PROPERTY(bool still READ still NOTIFY stillChanged)
    // The shared animations' easing curves (for an animation's `easing`) and durations (milliseconds).
    Q_PROPERTY(QEasingCurve snappySpring READ snappySpring CONSTANT)
    Q_PROPERTY(int snappySpringDuration READ snappySpringDuration CONSTANT)
    Q_PROPERTY(QEasingCurve softSpring READ softSpring CONSTANT)
    Q_PROPERTY(int softSpringDuration READ softSpringDuration CONSTANT)
    Q_PROPERTY(QEasingCurve ease READ ease CONSTANT)
    Q_PROPERTY(int easeDuration READ easeDuration CONSTANT)
    Q_PROPERTY(int slowEaseDuration READ slowEaseDuration CONSTANT)
public:
    // Reads the given desktop settings (the process's portal reader when null) and the program's store.
    explicit StillnessReader(DesktopSettings* desktop = nullptr, QObject* parent = nullptr);
    static StillnessReader& instance();
    static StillnessReader* create(QQmlEngine*, QJSEngine*);

    bool systemReduce() const { return systemReduce_; }
    bool appReduce() const { return appReduce_; }
    bool still() const { return systemReduce_ || appReduce_; }

    QEasingCurve snappySpring() const { return kitEasingCurve(KitEasing::SnappySpring); }
    int snappySpringDuration() const;
    QEasingCurve softSpring() const { return kitEasingCurve(KitEasing::SoftSpring); }
    int softSpringDuration() const;
    QEasingCurve ease() const { return kitEasingCurve(KitEasing::Ease); }
    int easeDuration() const { return int(kEaseSeconds * 1000); }
    int slowEaseDuration() const { return int(kSlowEaseSeconds * 1000); }

signals:
    void stillChanged();

private:
    void refresh();
    DesktopSettings* desktop_;
    bool systemReduce_ = false;
    bool appReduce_ = false;
};

} // namespace kestrova::ui
