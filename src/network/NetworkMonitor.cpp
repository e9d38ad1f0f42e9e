#include "network/NetworkMonitor.h"

#include <QLoggingCategory>

namespace kestrova::network {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

NetworkMonitor::NetworkMonitor(QObject* parent)
    : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "NetworkMonitor constructed";
}

void NetworkMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "NetworkMonitor start" << seconds;
}

void NetworkMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "NetworkMonitor stop";
}

} // namespace kestrova::network
