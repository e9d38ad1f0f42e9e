/*
 * Turns one StatRowInputs into the popover's finished rows without touching a service or keeping
 * state, so equal inputs give equal rows. statRows() builds each row with its fallback texts
 * first, then replaces the caption, and for Sensors the value, where the data allows. The small
 * helpers above it choose the process, sensor or caption to show and guard against zero totals and
 * non-finite figures. Gauge fractions are percentages divided by 100, while the texts keep the
 * percentage.
 */
#include "menubar/PopoverStatRows.h"

#include "core/Formatters.h"
#include "core/VolumeUse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::menubar {
namespace {

// A non-finite figure reads 0, as everywhere the popover shows numbers.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

constexpr double kRedline = 0.85;

} // namespace

// 12.34 gives "12.3%" and NaN gives "0.0%".
QString percentText(double percent) { return QString::asprintf("%.1f%%", finite(percent)); }

double memoryPercent(const core::ResourceSnapshot& s) {
    // Without this check an empty snapshot would divide 0 by 0. With 8 of 16 GiB used the result
    // is 50.
    if (s.totalMemoryBytes == 0) return 0;
    return double(s.usedMemoryBytes) / double(s.totalMemoryBytes) * 100.0;
}

double diskPercent(const core::ResourceSnapshot& s) {
    return core::volumeUsedFraction(s) * 100.0; // as df's Use%
}

// What can still be written, as `df` shows it: total − used would count the filesystem's reserve as free.
quint64 diskFreeBytes(const core::ResourceSnapshot& s) { return std::min(s.diskFreeBytes, s.diskTotalBytes); }

// The first process is taken unconditionally and later ones only when strictly larger, which keeps
// the earliest of equals. An empty list gives no value, and the Memory row then has no caption.
std::optional<core::ProcessSample> largestProcess(const QList<core::ProcessSample>& processes) {
    std::optional<core::ProcessSample> largest;
    for (const core::ProcessSample& p : processes)
        if (!largest || p.memoryBytes > largest->memoryBytes) largest = p;
    return largest;
}

std::optional<core::SensorReading> hottestSensor(const QList<core::SensorReading>& temperatures) {
    std::optional<core::SensorReading> hottest;
    for (const core::SensorReading& r : temperatures)
        if (!hottest || r.value > hottest->value) hottest = r;
    return hottest;
}

// Either sign of use is enough: provider snapshots show the row even when the ledger holds no
// turns.
bool showsAISpend(const StatRowInputs& in) { return in.allTimeTurns > 0 || in.hasProviderSnapshots; }

// Captions are tried from the most immediate to the most general: recent turns, then a provider
// bill above zero, then the week's cost, which always has a text even at 0.
QString aiSpendCaption(const StatRowInputs& in) {
    if (in.recentTurns > 0)
        return QStringLiteral("%1 turn%2 in the last 5 minutes").arg(in.recentTurns).arg(in.recentTurns == 1 ? "" : "s");
    if (in.providerTotalCost > 0) return core::formatMoney(in.providerTotalCost) + QStringLiteral(" billed by providers");
    return core::formatMoney(in.weekCost) + QStringLiteral(" over the last 7 days");
}

// Fans without a reading are skipped, not shown as 0: 1200, none and 1850.4 give "1200 rpm · 1850
// rpm". The fallback text appears only when no fan has a reading.
QString fanSummary(const QList<std::optional<double>>& fanRPMs) {
    QStringList parts;
    for (const auto& rpm : fanRPMs)
        if (rpm) parts.append(QString::asprintf("%.0f rpm", finite(*rpm)));
    return parts.isEmpty() ? QStringLiteral("No fan data available") : parts.join(QStringLiteral(" \u00B7 "));
}

QList<StatRow> statRows(const StatRowInputs& in) {
    const core::ResourceSnapshot& s = in.snapshot;
    QList<StatRow> rows;

    // percentText() guards its own argument, but the gauge fraction is computed separately and
    // needs finite() again. A total of 42 fills the gauge to 0.42.
    StatRow cpu{QStringLiteral("cpu"), core::Tint::blue, QStringLiteral("CPU"), percentText(s.totalCPU),
                percentText(s.userCPU) + QStringLiteral(" user \u00B7 ") + percentText(s.sysCPU) + QStringLiteral(" system"),
                std::nullopt, finite(s.totalCPU) / 100.0, {}, QStringLiteral("cpu")};
    if (!in.busiest.isEmpty())
        cpu.caption = QStringLiteral("Busiest: %1 (%2)").arg(in.busiest.first().name, percentText(in.busiest.first().cpu));
    rows.append(cpu);

    const double memory = memoryPercent(s);
    StatRow mem{QStringLiteral("memorychip"), core::Tint::purple, QStringLiteral("Memory"), percentText(memory),
                core::formatMemoryBytes(s.usedMemoryBytes) + QStringLiteral(" used of ") +
                    core::formatMemoryBytes(s.totalMemoryBytes),
                std::nullopt, memory / 100.0, {}, QStringLiteral("memory")};
    if (const auto largest = largestProcess(in.processes))
        mem.caption = QStringLiteral("Largest: %1 (%2)").arg(largest->name, core::formatMemoryBytes(largest->memoryBytes));
    rows.append(mem);

    const double disk = diskPercent(s);
    // The caption starts as the hint to scan and is replaced once a reclaimable size is present.
    StatRow drive{QStringLiteral("internaldrive"), core::Tint::orange, QStringLiteral("Disk"), percentText(disk),
                  core::formatBytes(diskFreeBytes(s)) + QStringLiteral(" free of ") + core::formatBytes(s.diskTotalBytes),
                  QStringLiteral("Scan the cache cleaner to find reclaimable space"), disk / 100.0, {},
                  QStringLiteral("cache")};
    if (in.cacheReclaimableBytes)
        drive.caption = core::formatBytes(*in.cacheReclaimableBytes) + QStringLiteral(" reclaimable in caches");
    rows.append(drive);

    // A rate has no upper bound to measure against, so this row has no gauge and carries the
    // incoming rate's history instead. Each packet rate passes finite() before the sum, so one bad
    // figure doesn't wipe out the other.
    StatRow net{QStringLiteral("network"), core::Tint::green, QStringLiteral("Network"),
                QStringLiteral("\u2193 ") + core::formatByteRate(in.rateIn),
                QStringLiteral("\u2191 ") + core::formatByteRate(in.rateOut) + QStringLiteral(" \u00B7 ") +
                    core::formatPacketRate(finite(in.packetsIn) + finite(in.packetsOut)),
                std::nullopt, std::nullopt, in.rateInHistory, QStringLiteral("network")};
    if (!in.networkProcessNames.isEmpty()) net.caption = QStringLiteral("Busiest: ") + in.networkProcessNames.first();
    rows.append(net);

    // Leaving this row out moves Sensors from sixth place to fifth, so rows should be told apart
    // by section, not by index.
    if (showsAISpend(in))
        rows.append({QStringLiteral("sparkle"), core::Tint::indigo, QStringLiteral("AI Spend"),
                     core::formatMoney(in.todayCost), core::formatCount(in.todayTokens) + QStringLiteral(" tokens today"),
                     aiSpendCaption(in), std::nullopt, {}, QStringLiteral("aiusage")});

    // Starts with a dash and the unavailable text, which stay when there is no temperature. The
    // fan summary is set either way, so fans show even without a temperature sensor.
    StatRow sensors{QStringLiteral("thermometer.medium"), core::Tint::red, QStringLiteral("Sensors"),
                    QStringLiteral("\u2014"), fanSummary(in.fanRPMs), QStringLiteral("Temperature data unavailable"),
                    std::nullopt, {}, QStringLiteral("sensors")};
    if (const auto hottest = hottestSensor(in.temperatures)) {
        // Only "F" converts; any other stored text reads as Celsius.
        const QString unit = in.temperatureUnit == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C");
        sensors.value = core::formatTemperature(hottest->value, unit);
        sensors.caption = QStringLiteral("Hottest sensor: ") + hottest->name;
    }
    rows.append(sensors);
    return rows;
}

} // namespace kestrova::menubar
