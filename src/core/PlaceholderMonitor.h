#pragma once

#include "core/TimedMonitor.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace kestrova::core {

// A sampling service whose subsystem is not built yet: it samples nothing, but start and stop keep its
// timer so the coordinator's schedule behaves as it will. Each stand-in names itself in the lifecycle
// log ("com.vond.Kestrova.lifecycle", debug level, off unless enabled), which tests read for the order.
class PlaceholderMonitor : public QObject, public TimedMonitor {
    Q_OBJECT
public:
    explicit PlaceholderMonitor(const QString& name, QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

private:
    QString name_;
    QTimer timer_;
};

} // namespace kestrova::core
