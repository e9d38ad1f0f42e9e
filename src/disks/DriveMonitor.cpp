#include "disks/DriveMonitor.h"

#include <QLoggingCategory>

namespace kestrova::disks {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

DriveMonitor::DriveMonitor(QObject* parent)
    : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "DriveMonitor constructed";
}

void DriveMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "DriveMonitor start" << seconds;
}

void DriveMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "DriveMonitor stop";
}

} // namespace kestrova::disks
