#include "app/dashboard/TrayController.h"

#include "app/WindowBridge.h"
#include "core/SystemMonitor.h"
#include "platform/StatusItemHost.h"

#include <algorithm>
#include <cmath>

namespace kestrova::app {
namespace {

int wholePercent(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

} // namespace

TrayController::TrayController(std::shared_ptr<platform::StatusItemHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    if (!host_) return;
    const auto show = [] { WindowBridge::call(WindowBridge::shared().showMain); };
    host_->onActivate = show;
    host_->onSecondaryActivate = show;
    host_->setLabel(labelText(0, 0), tooltipText(0, 0));
}

bool TrayController::install() {
    installed_ = host_ && host_->isAvailable() && host_->show();
    return installed_;
}

QString TrayController::labelText(double cpuPercent, double memoryPercent) {
    return QStringLiteral("%1% \u00B7 %2%").arg(wholePercent(cpuPercent)).arg(wholePercent(memoryPercent));
}

QString TrayController::tooltipText(double cpuPercent, double memoryPercent) {
    return QStringLiteral("CPU %1% \u00B7 Memory %2%").arg(wholePercent(cpuPercent)).arg(wholePercent(memoryPercent));
}

void TrayController::follow(core::SystemMonitor& monitor) {
    connect(&monitor, &core::SystemMonitor::snapshotChanged, this, [this, &monitor] {
        const auto snapshot = monitor.snapshot();
        const double memory = snapshot.totalMemoryBytes > 0
                                  ? 100.0 * double(snapshot.usedMemoryBytes) / double(snapshot.totalMemoryBytes)
                                  : 0.0;
        update(snapshot.totalCPU, memory);
    });
}

void TrayController::update(double cpuPercent, double memoryPercent) {
    if (host_) host_->setLabel(labelText(cpuPercent, memoryPercent), tooltipText(cpuPercent, memoryPercent));
}

} // namespace kestrova::app
