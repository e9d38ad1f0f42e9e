#pragma once

#include "ui/Motion.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// A figure that a sampling pass moves, eased toward its target on the shared beat (see kPaceMs): its
// value changes once a beat, and only while it is on its way, so the window draws ten frames a second
// while a figure moves and none once it has arrived. An animation run by the scene would tick on every
// frame of the window's own loop, three to six times a beat, to draw the same value again.
class PacedValue : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    enum class Curve { Ease, EaseOut, SnappySpring, SoftSpring };
    Q_ENUM(Curve)
private:
    Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(Curve curve READ curve WRITE setCurve NOTIFY curveChanged)
    // Milliseconds; the curve's own duration (Motion's) when not set.
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    // While still, the value takes each target at once.
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit PacedValue(QObject* parent = nullptr);
    ~PacedValue() override;

    double target() const { return target_; }
    void setTarget(double target);
    double value() const { return value_; }
    Curve curve() const { return curve_; }
    void setCurve(Curve curve);
    int duration() const;
    void setDuration(int ms);
    bool still() const { return still_; }
    void setStill(bool still);
    bool running() const { return running_; }

    // Jumps to `from` and eases to `to` (a run from 0 to 1 for a morph or a roll).
    Q_INVOKABLE void run(double from, double to);
    // Ends a run where it is headed.
    Q_INVOKABLE void finish();
    // Ends a run where it is.
    Q_INVOKABLE void stop() { setRunning(false); }

    // The steady clock in milliseconds; tests set their own, and step the beat by hand.
    static void setClockForTesting(double (*clock)());
    static void beatForTesting();

signals:
    void targetChanged();
    void valueChanged();
    void curveChanged();
    void durationChanged();
    void stillChanged();
    void runningChanged();

private:
    friend class PaceBeat;
    void moveFrom(double from);
    void step(double nowMs);
    void setValue(double value);
    void setRunning(bool running);

    double target_ = 0;
    double value_ = 0;
    double from_ = 0;
    double startMs_ = 0;
    Curve curve_ = Curve::SoftSpring;
    int duration_ = -1;
    bool still_ = false;
    bool running_ = false;
    bool targetSet_ = false;
};

} // namespace kestrova::ui
