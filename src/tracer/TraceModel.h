#pragma once

#include "core/TrendDirection.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <array>
#include <optional>
#include <string_view>

namespace kestrova::tracer {

// One process of one attribution.
struct TraceProcess {
    qint32 id = 0;
    QString name;
    double cpu = 0;          // percent of one core
    quint64 memoryBytes = 0;
    double diskReadRate = 0; // bytes per second
    double diskWriteRate = 0;
    double netInRate = 0;
    double netOutRate = 0;

    // Busy at this moment: the same thresholds as an application's, on this process alone.
    bool isActive() const;
};

// The machine-wide pools, the denominators of every share. The zero value is "nothing measured yet".
struct TraceTotals {
    double cpuPercent = 0;
    quint64 memUsedBytes = 0;
    quint64 memTotalBytes = 0;
    double diskReadRate = 0;
    double diskWriteRate = 0;
    double netInRate = 0;
    double netOutRate = 0;

    bool operator==(const TraceTotals&) const = default;
};

enum class TraceResource { cpu, memory, disk, network };
inline constexpr std::array<TraceResource, 4> kTraceResources{TraceResource::cpu, TraceResource::memory,
                                                              TraceResource::disk, TraceResource::network};
QString traceResourceRawValue(TraceResource resource);
std::optional<TraceResource> traceResourceFromRawValue(const QString& raw);
QString traceResourceTitle(TraceResource resource);
QString traceResourceSymbol(TraceResource resource);

enum class TraceMode { all, cpu, memory, disk, network };
inline constexpr std::array<TraceMode, 5> kTraceModes{TraceMode::all, TraceMode::cpu, TraceMode::memory,
                                                      TraceMode::disk, TraceMode::network};
// The raw value is also the picker's label.
QString traceModeRawValue(TraceMode mode);
std::optional<TraceMode> traceModeFromRawValue(const QString& raw);
// The resources the mode draws, top to bottom.
QList<TraceResource> traceModeResources(TraceMode mode);

// The processes of one application and their sums.
struct TraceApp {
    QString id; // the desktop entry's path, or the process name when there is none
    QString name;
    std::optional<QUrl> bundleURL;
    QList<TraceProcess> processes; // busiest by cpu first

    double cpu() const;
    quint64 memoryBytes() const; // saturates rather than wrapping
    double diskReadRate() const;
    double diskWriteRate() const;
    double netInRate() const;
    double netOutRate() const;
    double diskRate() const { return diskReadRate() + diskWriteRate(); }
    double netRate() const { return netInRate() + netOutRate(); }

    // The application's part of one pool; each denominator at least 1, not clamped (memory may pass 1).
    double share(TraceResource resource, const TraceTotals& totals) const;
    double totalShare(const TraceTotals& totals) const;
    // 0 to 1 on a log scale between the resource's bounds; memory is always 0.
    double flowIntensity(TraceResource resource) const;
    bool isFlowing() const;
    QString summary(TraceResource resource) const;
    // The busier of disk and network as "R …", "W …", "↓ …" or "↑ …", or nothing.
    std::optional<QString> dominantIOSummary() const;
};

// Activity bounds, all compared strictly.
inline constexpr double kFlowingCPU = 0.5;
inline constexpr double kFlowingDisk = 50'000;
inline constexpr double kFlowingNetwork = 10'000;

// The machine's use of one resource as text.
QString totalsSummary(const TraceTotals& totals, TraceResource resource);
// "%.1f%%" with "." whatever the locale.
QString percentText(double percent);
// Saturating sum of two byte counts.
quint64 saturatingAdd(quint64 a, quint64 b);

} // namespace kestrova::tracer
