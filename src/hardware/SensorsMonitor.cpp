#include "hardware/SensorsMonitor.h"

#include <QLoggingCategory>

namespace kestrova::hardware {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

SensorsMonitor::SensorsMonitor(QObject* parent)
    : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "SensorsMonitor constructed";
}

void SensorsMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "SensorsMonitor start" << seconds;
}

void SensorsMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "SensorsMonitor stop";
}

} // namespace kestrova::hardware
