#include "disks/DiskIOMonitor.h"

#include <QLoggingCategory>

namespace kestrova::disks {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

DiskIOMonitor::DiskIOMonitor(QObject* parent)
    : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "DiskIOMonitor constructed";
}

void DiskIOMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "DiskIOMonitor start" << seconds;
}

void DiskIOMonitor::stop() {
    timer_.stop();
    ratesByPid_.clear();
    qCDebug(lifecycle).noquote() << "DiskIOMonitor stop";
}

} // namespace kestrova::disks
