#pragma once

#include <QObject>

namespace kestrova::app {

// Whether the program shows in the taskbar (regular) or only in the system tray (accessory). Linux
// has no taskbar entry without a window: a window's entry comes and goes with the window itself. So
// this adapter only records the wanted policy (for tests and the trace) and changes nothing else.
class ActivationPolicy : public QObject {
    Q_OBJECT
public:
    enum class Policy { regular, accessory };
    Q_ENUM(Policy)

    explicit ActivationPolicy(QObject* parent = nullptr) : QObject(parent) {}

    Policy current() const { return current_; }
    int changes() const { return changes_; }
    void set(Policy policy) {
        if (policy == current_) return;
        current_ = policy;
        ++changes_;
        emit changed(policy);
    }

signals:
    void changed(Policy policy);

private:
    // A program starts as a regular one until it says otherwise.
    Policy current_ = Policy::regular;
    int changes_ = 0;
};

} // namespace kestrova::app
