/*
 * Forwards the watched monitor's change signals, and its destruction, as the one changed signal,
 * moving the connections when the monitor is replaced.
 */
#include "overview/MonitorFiguresModel.h"

namespace kestrova::overview {

void MonitorFiguresModel::setMonitor(core::SystemMonitor* monitor) {
    if (monitor == monitor_) return;
    if (monitor_) disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = monitor;
    if (monitor) {
        using M = core::SystemMonitor;
        for (auto signal : {&M::snapshotChanged, &M::historiesChanged, &M::memoryCompositionChanged, &M::coresChanged,
                            &M::swapOutChanged})
            connect(monitor, signal, this, &MonitorFiguresModel::changed);
        // The QPointer is already null when destroyed is emitted, so monitor() reads null.
        connect(monitor, &QObject::destroyed, this, &MonitorFiguresModel::changed);
    }
    emit changed();
}

} // namespace kestrova::overview
