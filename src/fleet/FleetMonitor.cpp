#include "fleet/FleetMonitor.h"

#include <QLoggingCategory>

namespace kestrova::fleet {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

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
