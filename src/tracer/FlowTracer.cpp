#include "tracer/FlowTracer.h"

#include <QLoggingCategory>

namespace kestrova::tracer {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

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
