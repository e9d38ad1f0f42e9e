/*
 * Reads battery charge, wall power, time estimates and wear from two sources. The sysfs reader
 * picks one battery folder and works from its attribute files, looking at the other supplies only
 * to decide whether the machine is plugged in. The UPower reader asks the daemon over D-Bus and
 * hands over to the sysfs reader when the bus is down or the device query fails. Once UPower has
 * answered, its verdict stands, even when it is that there is no battery. Nothing is cached, so
 * each reading reflects the moment of the call.
 */
#include "platform/linux/UPowerPowerSupply.h"

#include "platform/linux/ProcFiles.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QVariantMap>
#include <cmath>

namespace kestrova::platform::linux_ {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kDisplayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
constexpr int kCallTimeoutMs = 1500;

// Fetches all properties of one interface in a single blocking call. An error reply, a timeout or
// an empty reply gives nullopt, which callers treat as no answer.
std::optional<QVariantMap> allProperties(QDBusConnection& bus, const QString& path, const QString& interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

int clampPercent(double value) {
    // Rounding NaN or infinity to an integer has no defined result, so those become 0. Otherwise
    // 57.6 gives 58 and 104 gives 100.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp<long>(std::lround(value), 0, 100));
}

} // namespace

QString SysfsPowerSupply::batteryFolder() const {
    const QString base = QString::fromStdString(joinRoot(root_, "/sys/class/power_supply"));
    // Sorting by name keeps the choice stable between calls: with BAT0 and BAT1 both usable, BAT0
    // is taken.
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString dir = base + QLatin1Char('/') + name;
        if (readTrimmedText(dir + QStringLiteral("/type")).value_or(QString()) != QLatin1String("Battery")) continue;
        // Mice, keyboards and headsets report scope "Device"; they are not the computer's battery.
        if (readTrimmedText(dir + QStringLiteral("/scope")).value_or(QString()) == QLatin1String("Device")) continue;
        // A driver without a present file is taken to have its battery in place.
        if (readInteger(dir + QStringLiteral("/present")).value_or(1) == 0) continue;
        return dir;
    }
    return {};
}

std::optional<BatteryReading> SysfsPowerSupply::battery() {
    const QString dir = batteryFolder();
    if (dir.isEmpty()) return std::nullopt;
    auto number = [&](const char* file) { return readInteger(dir + QLatin1Char('/') + QLatin1String(file)); };

    // Energy (µWh, µW) where the driver gives it, else charge (µAh, µA): one unit pair throughout.
    std::optional<qint64> now = number("energy_now"), full = number("energy_full"), rate = number("power_now");
    // All three values are replaced together, even if one energy file was readable, so that µWh is
    // never divided by µA.
    if (!now || !full) {
        now = number("charge_now");
        full = number("charge_full");
        rate = number("current_now");
    }
    BatteryReading reading;
    // The driver's own capacity figure is preferred; the ratio is only a substitute. If neither
    // can be had, percent keeps its default.
    if (const auto capacity = number("capacity")) {
        reading.percent = clampPercent(static_cast<double>(*capacity));
    } else if (now && full && *full > 0) {
        reading.percent = clampPercent(100.0 * static_cast<double>(*now) / static_cast<double>(*full));
    }
    const QString status = readTrimmedText(dir + QStringLiteral("/status")).value_or(QString());
    reading.isCharging = status == QLatin1String("Charging");

    bool sawMains = false, online = false;
    const QString base = QString::fromStdString(joinRoot(root_, "/sys/class/power_supply"));
    for (const QString& name : QDir(base).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString type =
            readTrimmedText(base + QLatin1Char('/') + name + QStringLiteral("/type")).value_or(QString());
        // The prefix test also accepts USB variants such as "USB_PD". One online supply is enough,
        // and once a supply of these kinds is seen, the battery's status no longer decides.
        if (type != QLatin1String("Mains") && !type.startsWith(QLatin1String("USB"))) continue;
        sawMains = true;
        online = online || readInteger(base + QLatin1Char('/') + name + QStringLiteral("/online")).value_or(0) == 1;
    }
    // Without a mains entry the battery's own status is the only sign of wall power.
    reading.isPluggedIn = sawMains ? online : (status == QLatin1String("Charging") || status == QLatin1String("Full") ||
                                              status == QLatin1String("Not charging"));

    // A zero or negative rate gives no usable estimate and would break the division, so the time
    // is left unset.
    if (now && full && rate && *rate > 0) {
        // Charging counts the amount still missing, discharging the amount left. With 50 Wh full,
        // 30 Wh now and a 10 W rate, that is 2 hours (120 minutes) charging or 3 hours (180
        // minutes) discharging. A battery reading above full while charging comes out negative and
        // is dropped below.
        const double hours = reading.isCharging ? static_cast<double>(*full - *now) / static_cast<double>(*rate)
                                                : static_cast<double>(*now) / static_cast<double>(*rate);
        if (hours >= 0 && status != QLatin1String("Full")) reading.minutesRemaining = static_cast<qint64>(hours * 60.0);
    }
    return reading;
}

std::optional<BatteryHealthReading> SysfsPowerSupply::health() {
    const QString dir = batteryFolder();
    if (dir.isEmpty()) return std::nullopt;
    auto number = [&](const char* file) { return readInteger(dir + QLatin1Char('/') + QLatin1String(file)); };
    const auto cycles = number("cycle_count");
    // Design and current capacity are always taken from the same unit pair, so their ratio holds
    // for energy and for charge.
    std::optional<qint64> design = number("energy_full_design"), current = number("energy_full");
    if (!design || !current) {
        design = number("charge_full_design");
        current = number("charge_full");
    }
    // Many drivers report 0 or -1 cycles when they do not count them.
    if (!cycles || *cycles < 0 || !design || !current || *design <= 0) return std::nullopt;
    return BatteryHealthReading{*cycles, *design, *current};
}

std::optional<BatteryReading> UPowerPowerSupply::battery() {
    if (!bus_.isConnected()) return sysfs_.battery();
    const auto device = allProperties(bus_, kDisplayDevice, QStringLiteral("org.freedesktop.UPower.Device"));
    // From here on, a property missing from the map reads as 0 or false, because QHash-style
    // lookup yields an invalid variant.
    if (!device) return sysfs_.battery();
    // Type 2 is a battery; a desktop's DisplayDevice is type 0 and not present.
    if (device->value(QStringLiteral("Type")).toUInt() != 2 || !device->value(QStringLiteral("IsPresent")).toBool())
        return std::nullopt;
    BatteryReading reading;
    reading.percent = clampPercent(device->value(QStringLiteral("Percentage")).toDouble());
    // In UPower's numbering, 1 is charging and 2 is discharging.
    const uint state = device->value(QStringLiteral("State")).toUInt();
    reading.isCharging = state == 1;
    // OnBattery belongs to the daemon object, not the device, hence a second call. If that call
    // fails, any state other than discharging counts as plugged in.
    const auto daemon = allProperties(bus_, QStringLiteral("/org/freedesktop/UPower"), kService);
    reading.isPluggedIn = daemon ? !daemon->value(QStringLiteral("OnBattery")).toBool() : state != 2;
    // Only the estimate for the current direction is used; 5430 seconds becomes 90 whole minutes.
    const qint64 seconds = device->value(reading.isCharging ? QStringLiteral("TimeToFull") : QStringLiteral("TimeToEmpty"))
                               .toLongLong();
    // 0 means UPower has no estimate yet.
    if (seconds > 0) reading.minutesRemaining = seconds / 60;
    return reading;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<PowerSupply> PowerSupply::makeDefault() {
    return std::make_shared<linux_::UPowerPowerSupply>(QDBusConnection::systemBus());
}
} // namespace kestrova::platform
