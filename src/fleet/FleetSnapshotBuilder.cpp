/*
 * Turns what the monitors last published into the one record a paired peer receives. build()
 * copies the published values into a plain Readings, and compose() adds the facts about the
 * machine itself from the host and clock ports, so composing needs no monitor object. hottest()
 * and fastestFan() each reduce a list to one figure, which is absent when no reading qualifies.
 * The only thing kept between calls is the model text.
 */
#include "fleet/FleetSnapshotBuilder.h"

#include "core/ProcessEnumerator.h"
#include "core/SystemMonitor.h"
#include "fleet/FleetBroadcaster.h"
#include "hardware/PowerMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "network/NetworkMonitor.h"
#include "platform/Clock.h"
#include "platform/HostInfo.h"
#include "platform/Port.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace kestrova::fleet {

FleetSnapshot FleetSnapshotBuilder::build(core::SystemMonitor& monitor, network::NetworkMonitor& network,
                                          hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power) {
    Readings readings;
    readings.system = monitor.snapshot();
    readings.rateIn = network.totalRateIn();
    readings.rateOut = network.totalRateOut();
    readings.temperatures = sensors.temperatures();
    readings.fans = sensors.fans();
    readings.battery = power.battery();
    readings.processCount = static_cast<qint64>(core::ProcessEnumerator::listPIDs().size());
    return compose(readings);
}

FleetSnapshot FleetSnapshotBuilder::compose(const Readings& r) {
    platform::HostInfo& host = platform::port<platform::HostInfo>();
    FleetSnapshot s;
    s.version = 1;
    s.machineID = FleetBroadcaster::hostIdentity();
    s.name = host.computerName().value_or(QString());
    // A missing name has already become an empty one above, so this single test covers both cases.
    if (s.name.isEmpty()) s.name = QStringLiteral("Computer");
    s.model = model();
    s.osVersion = host.systemVersion();
    s.appVersion = QCoreApplication::applicationVersion();
    if (s.appVersion.isEmpty()) s.appVersion = QStringLiteral("?");
    s.uptimeSeconds = host.uptimeSeconds().value_or(0);
    s.cpuPercent = r.system.totalCPU;
    s.memoryUsedBytes = r.system.usedMemoryBytes;
    s.memoryTotalBytes = r.system.totalMemoryBytes;
    s.memoryPressureLevel = r.system.pressureLevel;
    s.swapUsedBytes = r.system.swapUsedBytes;
    s.diskUsedBytes = r.system.diskUsedBytes;
    s.diskTotalBytes = r.system.diskTotalBytes;
    // A volume total of 0 leaves the field absent, and memberCard() then falls back to used /
    // total. The cap keeps the figure within the volume: 120 free of 100 is recorded as 100.
    if (r.system.diskTotalBytes) s.diskAvailableBytes = std::min(r.system.diskFreeBytes, r.system.diskTotalBytes);
    s.networkInBytesPerSecond = r.rateIn;
    s.networkOutBytesPerSecond = r.rateOut;
    s.cpuTemperatureCelsius = hottest(r.temperatures);
    s.fanRPM = fastestFan(r.fans);
    // Both fields are set together or not at all; memberCard() takes a present percentage as the
    // mark of a laptop.
    if (r.battery) {
        s.batteryPercent = r.battery->percent;
        s.isCharging = r.battery->isCharging;
    }
    s.processCount = r.processCount;
    s.capturedAt = platform::port<platform::Clock>().now();
    return s;
}

std::optional<double> FleetSnapshotBuilder::hottest(const QList<core::SensorReading>& temperatures) {
    // Starting from nothing rather than 0 lets a list of only negative readings still give its
    // largest. For 48.5, NaN and 61 the result is 61.
    std::optional<double> best;
    for (const core::SensorReading& reading : temperatures)
        if (std::isfinite(reading.value) && (!best || reading.value > *best)) best = reading.value;
    return best;
}

std::optional<qint64> FleetSnapshotBuilder::fastestFan(const QList<core::FanReading>& fans) {
    std::optional<qint64> best;
    for (const core::FanReading& fan : fans) {
        if (!fan.actualRPM || !std::isfinite(*fan.actualRPM)) continue;
        // The cut comes first so that the range test sees exactly the value to be cast; casting a
        // double outside the range is undefined. 1999.7 becomes 1999.
        const double whole = std::trunc(*fan.actualRPM);
        // 2^63 itself does not fit; -2^63 does.
        if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) continue;
        const auto rpm = static_cast<qint64>(whole);
        if (!best || rpm > *best) best = rpm;
    }
    return best;
}

QString FleetSnapshotBuilder::model() {
    // The fallback is kept as well: if the first read finds no model, "Computer" stays until the
    // process ends.
    static const QString value = [] {
        const QString read = platform::port<platform::HostInfo>().model().value_or(QString());
        return read.isEmpty() ? QStringLiteral("Computer") : read;
    }();
    return value;
}

} // namespace kestrova::fleet
