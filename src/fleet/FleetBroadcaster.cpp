#include "fleet/FleetBroadcaster.h"

#include "core/LifecycleLog.h"

namespace kestrova::fleet {
using core::lifecycle;

FleetBroadcaster::FleetBroadcaster(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "FleetBroadcaster constructed";
}

void FleetBroadcaster::start(quint16 port, const QString& token, std::function<FleetSnapshot()> snapshotProvider) {
    stop();
    if (token.isEmpty()) {
        error_ = QStringLiteral("Set a pairing token before broadcasting.");
        return;
    }
    error_.clear();
    port_ = port;
    token_ = token;
    provider_ = std::move(snapshotProvider);
    broadcasting_ = true;
    qCDebug(lifecycle).noquote() << "FleetBroadcaster start" << port;
}

void FleetBroadcaster::stop() {
    broadcasting_ = false;
    provider_ = {};
    qCDebug(lifecycle).noquote() << "FleetBroadcaster stop";
}

} // namespace kestrova::fleet
