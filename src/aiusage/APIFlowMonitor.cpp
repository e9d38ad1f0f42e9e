#include "aiusage/APIFlowMonitor.h"

#include "core/LifecycleLog.h"

namespace kestrova::aiusage {
using core::lifecycle;

APIFlowMonitor::APIFlowMonitor(network::NetworkMonitor& network, QObject* parent)
    : QObject(parent), network_(network) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "APIFlowMonitor constructed";
}

void APIFlowMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "APIFlowMonitor start" << seconds;
}

void APIFlowMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "APIFlowMonitor stop";
}

} // namespace kestrova::aiusage
