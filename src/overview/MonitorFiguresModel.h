#pragma once

#include "core/SystemMonitor.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {

// The base of a view's figures over the system monitor: it holds the monitor and says `changed` whenever
// the monitor publishes a figure, so each derived property (NOTIFY changed) follows every pass.
class MonitorFiguresModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY changed)
    Q_PROPERTY(int density READ density WRITE setDensity NOTIFY changed)
public:
    using QObject::QObject;

    core::SystemMonitor* monitor() const { return monitor_; }
    void setMonitor(core::SystemMonitor* monitor);
    // The panel's density, 0 compact … 2 comfortable.
    int density() const { return density_; }
    void setDensity(int density) { set(density_, density); }

signals:
    void changed();

protected:
    template <class T>
    void set(T& field, const T& v) {
        if (field == v) return;
        field = v;
        emit changed();
    }

private:
    QPointer<core::SystemMonitor> monitor_;
    int density_ = 1;
};

} // namespace kestrova::overview
