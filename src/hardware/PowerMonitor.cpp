/*
 * Samples GPU load, battery state and battery health off the main thread and publishes them
 * through properties and signals. start() and each timer tick call refresh(), which raises
 * isLoading_ and runs the three static readers in a worker; publish() then stores the result,
 * signals it and lowers the flag. That flag keeps two samples from overlapping.
 */
#include "hardware/PowerMonitor.h"

#include "core/LifecycleLog.h"
#include "core/RunOffMain.h"
#include "platform/GpuLoad.h"
#include "platform/Port.h"
#include "platform/PowerSupply.h"

#include <algorithm>
#include <cmath>

namespace kestrova::hardware {
using core::lifecycle;

PowerMonitor::PowerMonitor(QObject* parent) : QObject(parent) {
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

std::optional<double> PowerMonitor::readGPUUtilization() {
    const auto value = platform::port<platform::GpuLoad>().busyPercent();
    // NaN has to be turned away before the clamp: it compares false with both bounds, so
    // std::clamp would hand it back unchanged.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return std::clamp(*value, 0.0, 100.0);
}

std::optional<core::BatteryStatus> PowerMonitor::readBattery() {
    const auto reading = platform::port<platform::PowerSupply>().battery();
    if (!reading) return std::nullopt;
    core::BatteryStatus status;
    status.percent = std::clamp(reading->percent, 0, 100);
    status.isCharging = reading->isCharging;
    status.isPluggedIn = reading->isPluggedIn;
    // A negative estimate leaves the field absent. A large one is capped at 1 << 30 (1073741824),
    // so the narrowing from 64 bits to int cannot overflow.
    if (reading->minutesRemaining && *reading->minutesRemaining >= 0)
        status.minutesRemaining = static_cast<int>(std::min<qint64>(*reading->minutesRemaining, 1 << 30));
    return status;
}

std::optional<BatteryHealthInfo> PowerMonitor::readBatteryHealth() {
    const auto reading = platform::port<platform::PowerSupply>().health();
    // Refusing a design capacity of 0 or less upholds the rule BatteryHealthInfo states for that
    // field.
    if (!reading || reading->designCapacity <= 0) return std::nullopt;
    return BatteryHealthInfo{reading->cycleCount, reading->designCapacity, reading->currentCapacity};
}

void PowerMonitor::refresh() {
    if (isLoading_) return;
    isLoading_ = true;
    emit isLoadingChanged();
    // The ports are taken here, on the main thread, so a test's stand-ins are the ones read.
    auto gpu = platform::portShared<platform::GpuLoad>();
    auto supply = platform::portShared<platform::PowerSupply>();
    core::runOffMain(
        this,
        [gpu, supply] {
            Sample s;
            s.gpu = readGPUUtilization();
            s.battery = readBattery();
            s.batteryHealth = readBatteryHealth();
            return s;
        },
        [this](const Sample& sample) { publish(sample); });
}

void PowerMonitor::publish(const Sample& sample) {
    gpuUsage_ = sample.gpu;
    battery_ = sample.battery;
    batteryHealth_ = sample.batteryHealth;
    // An absent reading clears gpuUsage_ but adds nothing to the history, so the list holds real
    // readings alone. A 61st entry pushes out the oldest.
    if (gpuUsage_) {
        gpuHistory_.append(*gpuUsage_);
        while (gpuHistory_.size() > historyLimit) gpuHistory_.removeFirst();
    }
    emit sampleChanged();
    // Lowered after sampleChanged, so a directly connected slot that calls refresh() from that
    // signal is still turned away.
    isLoading_ = false;
    emit isLoadingChanged();
}

} // namespace kestrova::hardware
