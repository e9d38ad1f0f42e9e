/*
 * Turns plain readings into what the floating monitor page displays: tile values, drive lines, the
 * process pick, a load verdict and colours. The functions keep no state between calls.
 * floatingTiles draws on the fraction helpers and batteryAppearance and fixes the tile order. Two
 * scales meet here: CPU, GPU and battery readings are percentages, while gauge fractions run on a
 * scale where 1 is full, so tiles divide or multiply by 100 on the way.
 */
#include "menubar/FloatingMonitorFigures.h"

#include "core/Formatters.h"
#include "core/VolumeUse.h"
#include "menubar/PopoverStatRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::menubar {
namespace {

// The zero test comes before the division, so an absent total reads as 0 instead of NaN. A part
// above its total is cut: 12 of 8 gives 1.0, not 1.5.
double share(quint64 part, quint64 total) {
    if (total == 0) return 0;
    return std::min(1.0, double(part) / double(total));
}

// The byte text of a count the views treat as signed.
QString byteCountText(quint64 bytes) {
    // Clamping to the largest qint64 first keeps a huge unsigned count from turning negative once
    // it is treated as signed.
    return core::formatBytes(std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max())));
}

// NaN and both infinities become 0; finite values pass unchanged, negative ones included.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

} // namespace

double memoryFraction(const core::ResourceSnapshot& s) { return share(s.usedMemoryBytes, s.totalMemoryBytes); }
double diskFraction(const core::ResourceSnapshot& s) { return core::volumeUsedFraction(s); }
double swapFraction(const core::ResourceSnapshot& s) { return share(s.swapUsedBytes, s.swapTotalBytes); }

// The order of the tests decides: charging wins over merely plugged in, and the percentage counts
// only when neither holds. So 15 percent on the charger is green, while on battery 60 gives the
// full symbol, 59 the half one and 19 the red one.
BatteryAppearance batteryAppearance(const core::BatteryStatus& battery) {
    if (battery.isCharging) return {QStringLiteral("battery.100percent.bolt"), core::Tint::green};
    if (battery.isPluggedIn) return {QStringLiteral("powerplug"), core::Tint::green};
    if (battery.percent >= 60) return {QStringLiteral("battery.100percent"), core::Tint::teal};
    if (battery.percent >= 20) return {QStringLiteral("battery.50percent"), core::Tint::teal};
    return {QStringLiteral("battery.25percent"), core::Tint::red};
}

QList<MicroTileValues> floatingTiles(const FloatingMonitorInputs& in) {
    const core::ResourceSnapshot& s = in.snapshot;
    // Cleaned once here because both the text and the gauge use it: a reading of 42 gives
    // percentText(42) and a fraction of 0.42.
    const double cpu = finiteOrZero(s.totalCPU);
    const double memory = memoryFraction(s);
    const double disk = diskFraction(s);
    // On the fraction scale, so 0.85 stands for 85 percent.
    constexpr double redline = 0.85;
    QList<MicroTileValues> tiles;
    tiles.append({QStringLiteral("cpu"), core::Tint::blue, QStringLiteral("CPU"), percentText(cpu),
                  cpu / 100.0, redline, in.cpuHistory, 100.0, std::nullopt});
    tiles.append({QStringLiteral("memorychip"), core::Tint::purple, QStringLiteral("Memory"),
                  percentText(memory * 100.0), memory, redline, in.memoryHistory, 100.0, std::nullopt});
    // An empty history and no ceiling: this tile has a gauge but no curve.
    tiles.append({QStringLiteral("internaldrive"), core::Tint::orange, QStringLiteral("Disk"),
                  percentText(disk * 100.0), disk, redline, {}, std::nullopt, std::nullopt});
    // A rate has no natural maximum, so the gauge fraction and the history ceiling both stay
    // unset.
    tiles.append({QStringLiteral("arrow.down"), core::Tint::blue, QStringLiteral("Down"),
                  core::formatByteRate(in.rateIn), std::nullopt, redline, in.rateInHistory, std::nullopt, std::nullopt});
    tiles.append({QStringLiteral("arrow.up"), core::Tint::green, QStringLiteral("Up"),
                  core::formatByteRate(in.rateOut), std::nullopt, redline, in.rateOutHistory, std::nullopt,
                  std::nullopt});
    // Both directions are cleaned before the sum, so a NaN on one side still leaves the other
    // side's rate to show.
    tiles.append({QStringLiteral("square.stack.3d.down.right"), core::Tint::teal, QStringLiteral("Packets"),
                  core::formatPacketRate(finiteOrZero(in.packetsIn) + finiteOrZero(in.packetsOut)), std::nullopt,
                  redline, in.packetsInHistory, std::nullopt, std::nullopt});
    // Tested on used bytes, not on the total: swap that is configured but untouched adds no tile.
    if (s.swapUsedBytes > 0)
        tiles.append({QStringLiteral("arrow.down.doc"), core::Tint::indigo, QStringLiteral("Swap"),
                      byteCountText(s.swapUsedBytes), swapFraction(s), redline, {}, std::nullopt, std::nullopt});
    // An engaged optional with a non-finite value still gives a tile, at 0; an empty optional
    // gives none.
    if (in.gpuUsage) {
        const double gpu = finiteOrZero(*in.gpuUsage);
        tiles.append({QStringLiteral("display"), core::Tint::green, QStringLiteral("GPU"), percentText(gpu),
                      gpu / 100.0, redline, in.gpuHistory, 100.0, std::nullopt});
    }
    if (in.battery) {
        const BatteryAppearance look = batteryAppearance(*in.battery);
        // No redline here, since a high charge is good news; the low-charge alarm comes from the
        // tint.
        tiles.append({look.icon, look.tint, QStringLiteral("Battery"), core::formatBatteryCharge(*in.battery),
                      in.battery->percent / 100.0, std::nullopt, {}, std::nullopt, std::nullopt});
    }
    // Gated on tokens rather than money, so usage that cost 0 still shows. The badge appears from
    // one recent turn upwards.
    if (in.todayTokens > 0)
        tiles.append({QStringLiteral("sparkle"), core::Tint::indigo, QStringLiteral("AI Today"),
                      core::formatMoney(in.todayCost), std::nullopt, redline, {}, std::nullopt,
                      in.recentTurns > 0 ? std::optional<QString>(QString::number(in.recentTurns)) : std::nullopt});
    return tiles;
}

QList<disks::Drive> externalDrives(const QList<disks::Drive>& drives) {
    QList<disks::Drive> out;
    for (const disks::Drive& drive : drives)
        if (!drive.isInternal) out.append(drive);
    return out;
}

QList<core::ProcessSample> shownBusiest(const FloatingMonitorInputs& in) {
    if (!in.showProcesses) return {};
    // mid() copes with a shorter list, returning what there is. Nothing is sorted here, so the
    // input must already be in busiest-first order.
    return in.busiest.mid(0, 4);
}

// The emptiness test has to precede first(). The free space is that of the first volume alone, not
// a sum over the drive.
QString volumeLine(const disks::Drive& drive) {
    if (drive.volumes.isEmpty()) return QStringLiteral("No mounted volume");
    const disks::DriveVolume& first = drive.volumes.first();
    QString line = first.name;
    if (drive.volumes.size() >= 2) line += QStringLiteral(" +") + QString::number(drive.volumes.size() - 1);
    return line + QStringLiteral(" · ") + byteCountText(first.freeBytes) + QStringLiteral(" free");
}

QString driveSymbol(const disks::Drive& drive) {
    return drive.isRemovable ? QStringLiteral("externaldrive.badge.minus") : QStringLiteral("externaldrive.fill");
}

// The lower bounds belong to the higher step: 85 is heavy, 84.9 is not, and 40 already counts as
// load.
QString floatingVerdict(double cpu) {
    if (cpu >= 85) return QStringLiteral("Cores under heavy charge");
    if (cpu >= 40) return QStringLiteral("Load charging the cores");
    return QStringLiteral("Cores at rest");
}

// The yellow step at 60 is separate from the verdict's 40, so loads of 50 and 70 share one verdict
// but show blue and yellow.
core::Tint readoutTint(double cpu) {
    // A reading that is not a number is shown as the alarm colour.
    if (std::isnan(cpu) || cpu >= 85) return core::Tint::red;
    if (cpu >= 60) return core::Tint::yellow;
    return core::Tint::blue;
}

QString microTileSpokenValue(const QString& value, const std::optional<QString>& badge) {
    return badge ? value + QStringLiteral(", ") + *badge : value;
}

} // namespace kestrova::menubar
