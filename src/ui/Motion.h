#pragma once

#include <QList>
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
inline constexpr double kEaseSeconds = 0.45;
inline constexpr double kSlowEaseSeconds = 0.55;

// Position of the spring at t seconds after a unit step (0 at rest, 1 at the target).
double springValue(const Spring& spring, double t);
// Time until the spring stays within 0.1 % of its target.
double springSettleSeconds(const Spring& spring);
// The spring as an Easing.BezierSpline list (c1x c1y c2x c2y x y per segment, ending at 1 1) over
// its settle time: cubic Hermite segments through the exact response and its slope.
QList<qreal> springBezierCurve(const Spring& spring, int segments = 12);
// Ease in and out as a cubic Bezier (the standard 0.42 / 0.58 control points).
QList<qreal> easeInOutCurve();

// The stillness flag: the desktop's Reduce Motion, or else the "reduceAppMotion" setting (default off).
// While it is set, every animated view applies changes at once. QML reads it as Motion.still.
class StillnessReader : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
    Q_PROPERTY(bool systemReduce READ systemReduce NOTIFY stillChanged)
    Q_PROPERTY(bool appReduce READ appReduce NOTIFY stillChanged)
    Q_PROPERTY(bool still READ still NOTIFY stillChanged)
    // The shared animations' curves and durations (milliseconds).
    Q_PROPERTY(QList<qreal> snappySpringCurve READ snappySpringCurve CONSTANT)
    Q_PROPERTY(int snappySpringDuration READ snappySpringDuration CONSTANT)
    Q_PROPERTY(QList<qreal> softSpringCurve READ softSpringCurve CONSTANT)
    Q_PROPERTY(int softSpringDuration READ softSpringDuration CONSTANT)
    Q_PROPERTY(QList<qreal> easeCurve READ easeCurve CONSTANT)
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

    QList<qreal> snappySpringCurve() const;
    int snappySpringDuration() const;
    QList<qreal> softSpringCurve() const;
    int softSpringDuration() const;
    QList<qreal> easeCurve() const { return easeInOutCurve(); }
    int easeDuration() const { return int(kEaseSeconds * 1000); }
    int slowEaseDuration() const { return int(kSlowEaseSeconds * 1000); }

signals:
    void stillChanged();

private:
    void refresh();
    DesktopSettings* desktop_;
    bool systemReduce_ = false;
    bool appReduce_ = false;
    bool publishesToArcade_ = false;
};

} // namespace kestrova::ui
