#pragma once

#include "core/TimedMonitor.h"
#include "network/NetworkMonitor.h"
#include <QObject>
#include <QTimer>

namespace kestrova::aiusage {

// The live API-connection watcher.
// Not built yet: it samples nothing; start and stop keep its timer so scheduling behaves as it will.
class APIFlowMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    explicit APIFlowMonitor(network::NetworkMonitor& network, QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

private:
    void refresh() {}

    QTimer timer_;
    network::NetworkMonitor& network_;  // not owned
};

} // namespace kestrova::aiusage
