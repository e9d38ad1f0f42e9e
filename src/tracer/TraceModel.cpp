/*
 * Turns the per-process readings of an application into sums, shares, flow strengths and display
 * text. Nothing is cached: every figure is worked out again from the process list, so a changed
 * list shows in the next call. Shares divide those sums by the machine totals, while flow tests
 * compare them with fixed thresholds. The enum conversions supply the strings the canvas uses for
 * its mode, and parsing searches the same strings that are written out.
 */
#include "tracer/TraceModel.h"

#include "core/Formatters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::tracer {
namespace {

// The separator and the arrows carry their own spaces, so the summaries join them to a rate
// without adding any.
const QString kDot = QStringLiteral(" \u00B7 ");
const QString kIn = QStringLiteral("\u2193 ");
const QString kOut = QStringLiteral("\u2191 ");

// Places x between low and high by its order of magnitude, so small flows stay distinguishable
// beside huge ones. With bounds 10,000 and 100,000,000, a rate of 1,000,000 gives (6 - 4) / (8 -
// 4) = 0.5.
double intensity(double x, double low, double high) {
    // With a positive low bound this also keeps zero and negative values away from the logarithm.
    if (!(x > low)) return 0; // also NaN
    const double denominator = std::log10(high) - std::log10(low);
    if (!(denominator > 0)) return 0;
    const double value = (std::log10(x) - std::log10(low)) / denominator;
    return std::clamp(value, 0.0, 1.0);
}

// The memory-style byte text of the shared formatter.
QString bytesText(quint64 bytes) { return core::formatMemoryBytes(bytes); }

} // namespace

// Read and write are added before the test, so 30,000 each way passes the 50,000 disk threshold
// though neither does alone. One busy resource is enough.
bool TraceProcess::isActive() const {
    return cpu > kFlowingCPU || diskReadRate + diskWriteRate > kFlowingDisk || netInRate + netOutRate > kFlowingNetwork;
}

QString traceResourceRawValue(TraceResource resource) {
    switch (resource) {
    case TraceResource::cpu: return QStringLiteral("cpu");
    case TraceResource::memory: return QStringLiteral("memory");
    case TraceResource::disk: return QStringLiteral("disk");
    // Network leaves the switch and shares the final return, which also gives any value outside
    // the enumerators a defined result.
    case TraceResource::network: break;
    }
    return QStringLiteral("network");
}

// The match is exact and case-sensitive: "cpu" is found, "CPU" is not.
std::optional<TraceResource> traceResourceFromRawValue(const QString& raw) {
    for (const TraceResource r : kTraceResources)
        if (traceResourceRawValue(r) == raw) return r;
    return std::nullopt;
}

QString traceResourceTitle(TraceResource resource) {
    switch (resource) {
    case TraceResource::cpu: return QStringLiteral("CPU");
    case TraceResource::memory: return QStringLiteral("Memory");
    case TraceResource::disk: return QStringLiteral("Disk I/O");
    case TraceResource::network: break;
    }
    return QStringLiteral("Network");
}

QString traceResourceSymbol(TraceResource resource) {
    switch (resource) {
    case TraceResource::cpu: return QStringLiteral("cpu");
    case TraceResource::memory: return QStringLiteral("memorychip");
    case TraceResource::disk: return QStringLiteral("internaldrive");
    case TraceResource::network: break;
    }
    return QStringLiteral("network");
}

// TracerFlowCanvas::setMode parses these strings and falls back to all flows when none matches, so
// a caller still passing an old spelling would change the mode without an error.
QString traceModeRawValue(TraceMode mode) {
    switch (mode) {
    case TraceMode::all: return QStringLiteral("All Flows");
    case TraceMode::cpu: return QStringLiteral("CPU");
    case TraceMode::memory: return QStringLiteral("Memory");
    case TraceMode::disk: return QStringLiteral("Disk I/O");
    case TraceMode::network: break;
    }
    return QStringLiteral("Network");
}

std::optional<TraceMode> traceModeFromRawValue(const QString& raw) {
    for (const TraceMode m : kTraceModes)
        if (traceModeRawValue(m) == raw) return m;
    return std::nullopt;
}

QList<TraceResource> traceModeResources(TraceMode mode) {
    switch (mode) {
    // The order of kTraceResources becomes the drawing order here.
    case TraceMode::all: return {kTraceResources.begin(), kTraceResources.end()};
    case TraceMode::cpu: return {TraceResource::cpu};
    case TraceMode::memory: return {TraceResource::memory};
    case TraceMode::disk: return {TraceResource::disk};
    case TraceMode::network: break;
    }
    return {TraceResource::network};
}

quint64 saturatingAdd(quint64 a, quint64 b) {
    const quint64 max = std::numeric_limits<quint64>::max();
    // Subtracting from the maximum cannot wrap, whereas testing a + b after the addition would be
    // too late. With a at the maximum and b = 1, a > max - 1 holds and the maximum is returned.
    return a > max - b ? max : a + b;
}

double TraceApp::cpu() const {
    double sum = 0;
    for (const TraceProcess& p : processes) sum += p.cpu;
    return sum;
}

// Once the sum reaches the maximum it stays there, whatever the remaining processes add. An empty
// list gives 0.
quint64 TraceApp::memoryBytes() const {
    quint64 sum = 0;
    for (const TraceProcess& p : processes) sum = saturatingAdd(sum, p.memoryBytes);
    return sum;
}

double TraceApp::diskReadRate() const {
    double sum = 0;
    for (const TraceProcess& p : processes) sum += p.diskReadRate;
    return sum;
}

double TraceApp::diskWriteRate() const {
    double sum = 0;
    for (const TraceProcess& p : processes) sum += p.diskWriteRate;
    return sum;
}

double TraceApp::netInRate() const {
    double sum = 0;
    for (const TraceProcess& p : processes) sum += p.netInRate;
    return sum;
}

double TraceApp::netOutRate() const {
    double sum = 0;
    for (const TraceProcess& p : processes) sum += p.netOutRate;
    return sum;
}

// The floor of 1 avoids division by zero before anything is measured, and keeps a nearly idle
// machine from inflating shares: 0.2 percent of a 0.4 percent total gives 0.2, not 0.5.
double TraceApp::share(TraceResource resource, const TraceTotals& totals) const {
    switch (resource) {
    case TraceResource::cpu: return cpu() / std::max(1.0, totals.cpuPercent);
    case TraceResource::memory:
        // The maximum is taken on the integer, then both are converted.
        return double(memoryBytes()) / double(std::max<quint64>(1, totals.memUsedBytes));
    case TraceResource::disk: return diskRate() / std::max(1.0, totals.diskReadRate + totals.diskWriteRate);
    case TraceResource::network: break;
    }
    return netRate() / std::max(1.0, totals.netInRate + totals.netOutRate);
}

// The four shares weigh the same, so 0.25, 0.1, 0 and 0.5 give 0.85, and the result can exceed 1.
double TraceApp::totalShare(const TraceTotals& totals) const {
    double sum = 0;
    for (const TraceResource r : kTraceResources) sum += share(r, totals);
    return sum;
}

// The lower bounds repeat the values of kFlowingCPU, kFlowingDisk and kFlowingNetwork as literals.
// Change them together, or a flow could pass its threshold and still have intensity 0.
double TraceApp::flowIntensity(TraceResource resource) const {
    switch (resource) {
    case TraceResource::cpu: return intensity(cpu(), 0.5, 400);
    case TraceResource::memory: return 0;
    case TraceResource::disk: return intensity(diskRate(), 50'000, 1'000'000'000);
    case TraceResource::network: break;
    }
    return intensity(netRate(), 10'000, 100'000'000);
}

// The thresholds apply to the sums, so two processes at 0.3 percent cpu make the application flow
// at 0.6 while neither is active by itself.
bool TraceApp::isFlowing() const {
    if (processes.isEmpty()) return false;
    return cpu() > kFlowingCPU || diskRate() > kFlowingDisk || netRate() > kFlowingNetwork;
}

QString percentText(double percent) { return QString::asprintf("%.1f%%", percent); }

QString TraceApp::summary(TraceResource resource) const {
    switch (resource) {
    case TraceResource::cpu: return percentText(cpu());
    case TraceResource::memory: return bytesText(memoryBytes());
    case TraceResource::disk:
        return QStringLiteral("R ") + core::formatByteRate(diskReadRate()) + kDot + QStringLiteral("W ") +
               core::formatByteRate(diskWriteRate());
    case TraceResource::network: break;
    }
    return kIn + core::formatByteRate(netInRate()) + kDot + kOut + core::formatByteRate(netOutRate());
}

std::optional<QString> TraceApp::dominantIOSummary() const {
    // Each call walks the process list, so the four rates are read once and reused below.
    const double read = diskReadRate(), write = diskWriteRate(), in = netInRate(), out = netOutRate();
    const double disk = read + write, net = in + out;
    if (!(std::max(disk, net) > 0)) return std::nullopt;
    // The larger pool is chosen first, disk on a tie, and only that one is tested against its own
    // threshold. Disk at 80,000 and network at 20,000 therefore reports disk.
    if (disk >= net) {
        if (!(disk > kFlowingDisk)) return std::nullopt;
        // The text names the stronger direction with its own rate, not the pool's sum; equal rates
        // show as reading.
        if (read < write) return QStringLiteral("W ") + core::formatByteRate(write);
        return QStringLiteral("R ") + core::formatByteRate(read);
    }
    if (!(net > kFlowingNetwork)) return std::nullopt;
    if (in < out) return kOut + core::formatByteRate(out);
    return kIn + core::formatByteRate(in);
}

// Matches the layout of TraceApp::summary except for memory, which adds the installed total after
// the used amount.
QString totalsSummary(const TraceTotals& totals, TraceResource resource) {
    switch (resource) {
    case TraceResource::cpu: return percentText(totals.cpuPercent);
    case TraceResource::memory:
        return bytesText(totals.memUsedBytes) + QStringLiteral(" of ") + bytesText(totals.memTotalBytes);
    case TraceResource::disk:
        return QStringLiteral("R ") + core::formatByteRate(totals.diskReadRate) + kDot + QStringLiteral("W ") +
               core::formatByteRate(totals.diskWriteRate);
    case TraceResource::network: break;
    }
    return kIn + core::formatByteRate(totals.netInRate) + kDot + kOut + core::formatByteRate(totals.netOutRate);
}

} // namespace kestrova::tracer
