#include "tracer/FlowTracer.h"

#include "core/LifecycleLog.h"

namespace kestrova::tracer {
using core::lifecycle;

FlowTracer::FlowTracer(core::SystemMonitor& monitor, network::NetworkMonitor& network, disks::DiskIOMonitor& diskIO, QObject* parent)
    : QObject(parent), monitor_(monitor), network_(network), diskIO_(diskIO) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "FlowTracer constructed";
}

void FlowTracer::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "FlowTracer start" << seconds;
}

void FlowTracer::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "FlowTracer stop";
}

} // namespace kestrova::tracer
