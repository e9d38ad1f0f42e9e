#include "hardware/AudioMonitor.h"

#include <QLoggingCategory>

namespace kestrova::hardware {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

AudioMonitor::AudioMonitor(QObject* parent)
    : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "AudioMonitor constructed";
}

void AudioMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "AudioMonitor start" << seconds;
}

void AudioMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "AudioMonitor stop";
}

} // namespace kestrova::hardware
