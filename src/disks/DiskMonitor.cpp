#include "disks/DiskMonitor.h"

#include <QLoggingCategory>

namespace kestrova::disks {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

DiskMonitor::DiskMonitor(QObject* parent)
    : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "DiskMonitor constructed";
}

void DiskMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "DiskMonitor start" << seconds;
}

void DiskMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "DiskMonitor stop";
}

} // namespace kestrova::disks
