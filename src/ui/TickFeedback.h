/*
 * Holds the state behind a short pulse: a new value sets pressed, and a delayed call clears it.
 * Values assigned while QML builds the object do not pulse, because componentComplete is what
 * opens the gate. C++ code that creates one itself has to call show before changes pulse.
 */
#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// A short press-like dip of its content whenever the watched value changes after the first show.
class TickFeedback : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    Q_PROPERTY(double scale READ scale NOTIFY pressedChanged)
public:
    explicit TickFeedback(QObject* parent = nullptr) : QObject(parent) {}

    QVariant value() const { return value_; }
    void setValue(const QVariant& value);
    bool still() const { return still_; }
    void setStill(bool still);
    bool pressed() const { return pressed_; }
    // Derived from pressed, so pressedChanged also announces each step between 1.0 and 0.97.
    double scale() const { return pressed_ ? 0.97 : 1.0; }

    void show() { shown_ = true; }
    void classBegin() override {}
    void componentComplete() override { show(); }

    static constexpr double pulseSeconds = 0.08;

signals:
    void valueChanged();
    void stillChanged();
    void pressedChanged();

private:
    void setPressed(bool pressed);

    QVariant value_;
    bool still_ = false;
    bool pressed_ = false;
    bool shown_ = false;
};

} // namespace kestrova::ui
