#pragma once

#include "core/Tint.h"
#include "core/BatteryStatus.h"
#include "core/ProcessSample.h"
#include "core/ResourceSnapshot.h"
#include "disks/Drive.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrova::menubar {

// What the floating monitor page reads of the six services, as plain values.
struct FloatingMonitorInputs {
    core::ResourceSnapshot snapshot;
    QList<double> cpuHistory;
    QList<double> memoryHistory;
    QList<core::ProcessSample> busiest;
    double rateIn = 0;
    double rateOut = 0;
    QList<double> rateInHistory;
    QList<double> rateOutHistory;
    double packetsIn = 0;
    double packetsOut = 0;
    QList<double> packetsInHistory;
    std::optional<double> gpuUsage;
    QList<double> gpuHistory;
    std::optional<core::BatteryStatus> battery;
    qint64 todayTokens = 0;
    double todayCost = 0;
    qint64 recentTurns = 0;
    QList<disks::Drive> drives;
    bool showProcesses = true;
};

// One compact metric tile.
struct MicroTileValues {
    QString icon;
    core::Tint tint = core::Tint::blue;
    QString title;
    QString value;
    std::optional<double> fraction;
    std::optional<double> redline;
    QList<double> history;
    std::optional<double> historyCeiling;
    std::optional<QString> badge;
    bool operator==(const MicroTileValues&) const = default;
};

struct BatteryAppearance {
    QString icon;
    core::Tint tint = core::Tint::teal;
};

// Shares guarded against a zero total and capped at 1, never rounded.
double memoryFraction(const core::ResourceSnapshot& snapshot);
double diskFraction(const core::ResourceSnapshot& snapshot);
double swapFraction(const core::ResourceSnapshot& snapshot);

// The six fixed tiles, then Swap, GPU, Battery and AI Today while their data exists.
QList<MicroTileValues> floatingTiles(const FloatingMonitorInputs& inputs);
BatteryAppearance batteryAppearance(const core::BatteryStatus& battery);
// The drives that are not internal, in the monitor's order.
QList<disks::Drive> externalDrives(const QList<disks::Drive>& drives);
// The first four busiest processes, none while the list is switched off.
QList<core::ProcessSample> shownBusiest(const FloatingMonitorInputs& inputs);

// "No mounted volume", or "Data +2 · 12.3 GB free".
QString volumeLine(const disks::Drive& drive);
// The drive row's symbol: removable drives apart from the rest, internal or not.
QString driveSymbol(const disks::Drive& drive);

// The header's one-line load verdict and its readout colour.
QString floatingVerdict(double totalCPU);
core::Tint readoutTint(double totalCPU);
// The accessibility value of a tile: the value, and ", " and the badge when there is one.
QString microTileSpokenValue(const QString& value, const std::optional<QString>& badge);

// Layout thresholds of the panel's content area.
inline int floatingColumnCount(double width) { return width < 260 ? 1 : 2; }
inline bool floatingBusiestMayShow(double height) { return height > 300; }
inline bool floatingFooterShowsTexts(double width) { return width >= 470; }
inline bool floatingBenchmarkCompact(double pageWidth) { return pageWidth < 420; }

} // namespace kestrova::menubar
