#include "fleet/FleetMonitor.h"

#include "core/LifecycleLog.h"

namespace kestrova::fleet {
using core::lifecycle;

FleetMonitor::FleetMonitor(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "FleetMonitor constructed";
}

void FleetMonitor::start(const QString& token, double seconds) {
    stop();
    token_ = token;
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "FleetMonitor start" << seconds;
}

void FleetMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "FleetMonitor stop";
}

} // namespace kestrova::fleet
