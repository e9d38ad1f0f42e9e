#pragma once

#include "core/TimedMonitor.h"

#include <QObject>
#include <QTimer>

namespace kestrova::network {

// The per-process network sampler.
// Not built yet: it samples nothing; start and stop keep its timer so scheduling behaves as it will.
class NetworkMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    explicit NetworkMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

private:
    void refresh() {}

    QTimer timer_;
};

} // namespace kestrova::network
