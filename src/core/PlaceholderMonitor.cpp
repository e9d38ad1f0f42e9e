/*
 * Keeps a repeating timer in step with start and stop, and logs each call by name.
 */
#include "core/PlaceholderMonitor.h"

#include "core/LifecycleLog.h"

namespace kestrova::core {

PlaceholderMonitor::PlaceholderMonitor(const QString& name, QObject* parent) : QObject(parent), name_(name) {
    qCDebug(lifecycle).noquote() << name_ << "constructed";
}

void PlaceholderMonitor::start(double seconds) {
    timer_.stop();
    // Whole milliseconds, with the fraction cut off: 0.0015 s becomes 1 ms.
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << name_ << "start" << seconds;
}

void PlaceholderMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << name_ << "stop";
}

} // namespace kestrova::core
