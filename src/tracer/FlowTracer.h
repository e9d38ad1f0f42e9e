#pragma once

#include "core/TimedMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "network/NetworkMonitor.h"
#include <QObject>
#include <QTimer>

namespace kestrova::core {
class SystemMonitor;
}

namespace kestrova::tracer {

// The per-application resource tracer.
// Not built yet: it samples nothing; start and stop keep its timer so scheduling behaves as it will.
class FlowTracer : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    explicit FlowTracer(core::SystemMonitor& monitor, network::NetworkMonitor& network, disks::DiskIOMonitor& diskIO, QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

private:
    void refresh() {}

    QTimer timer_;
    core::SystemMonitor& monitor_;
    network::NetworkMonitor& network_;
    disks::DiskIOMonitor& diskIO_;
};

} // namespace kestrova::tracer
