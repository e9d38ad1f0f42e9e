#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>

namespace kestrova::ui {

// The value of an action's result: a number counted up from zero when the chip appears, or a fixed text.
class ActionValue {
    Q_GADGET
    QML_VALUE_TYPE(actionValue)
    Q_PROPERTY(bool counting READ isCounting CONSTANT)
    Q_PROPERTY(double target READ target CONSTANT)
    Q_PROPERTY(QString unit READ unit CONSTANT)
    Q_PROPERTY(int decimals READ decimals CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
public:
    ActionValue() = default;
    static ActionValue makeCounting(double target, QString unit, int decimals);
    static ActionValue makeLabel(QString text);
    // A byte count in 1000-based units, compared as the unsigned number it is.
    static ActionValue bytes(std::uint64_t count);

    bool isCounting() const { return counting_; }
    double target() const { return target_; }
    QString unit() const { return unit_; }
    int decimals() const { return decimals_; }
    QString label() const { return label_; }

    // The text at a point of the count-up (0 = start, 1 = done); a label ignores the progress.
    Q_INVOKABLE QString textAt(double progress) const;

    friend bool operator==(const ActionValue& a, const ActionValue& b);

private:
    bool counting_ = false;
    double target_ = 0;
    QString unit_;
    int decimals_ = 0;
    QString label_;
};

} // namespace kestrova::ui
