#include "hardware/PowerMonitor.h"

#include <QLoggingCategory>

namespace kestrova::hardware {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

PowerMonitor::PowerMonitor(QObject* parent)
    : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "PowerMonitor constructed";
}

void PowerMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "PowerMonitor start" << seconds;
}

void PowerMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "PowerMonitor stop";
}

} // namespace kestrova::hardware
