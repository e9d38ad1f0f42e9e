#include "fleet/FleetBroadcaster.h"

#include <QLoggingCategory>

namespace kestrova::fleet {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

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
