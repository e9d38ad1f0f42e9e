/*
 * Turns memory byte counts, pressure levels and swap history into the numbers, texts and colour
 * names a panel displays. Nothing here keeps state: each function works from its arguments alone,
 * so calls may come in any order. MemoryActivityModel fetches the readings and passes them in.
 * Both divisions by a total are guarded against zero, so an empty reading still yields something
 * to show.
 */
#include "overview/MemoryActivityFigures.h"

#include "core/Formatters.h"

#include <algorithm>

namespace kestrova::overview {
namespace {

// Out-of-range densities are clamped, not rejected: -1 counts as compact and 5 as comfortable.
int byDensity(int density, int compact, int cozy, int comfortable) {
    return density <= 0 ? compact : density == 1 ? cozy : comfortable;
}

// The operands become doubles before dividing, since whole-number division would give 0 for a part
// smaller than the total: 1 of 4 gives 25.0%.
QString share(quint64 bytes, quint64 total) {
    if (total == 0) return QStringLiteral("—");
    return QString::asprintf("%.1f%%", double(bytes) / double(total) * 100.0);
}

} // namespace

namespace memoryActivity {

int rowSpacing(int density) { return byDensity(density, 8, 10, 12); }
int traceHeight(int density) { return byDensity(density, 54, 70, 86); }

Figures figures(const core::MemoryComposition& c, std::optional<quint64> usedBytes) {
    Figures f;
    // Cached files stay out of this sum and join only the fallback below. With app 4, wired 2,
    // compressed 1 and cached 5 GiB, spokenFor is 7 and inUse is 12; a reading of 8 makes inUse 8
    // and leaves spokenFor at 7.
    f.spokenFor = c.appBytes + c.wiredBytes + c.compressedBytes;
    f.inUse = usedBytes ? *usedBytes : f.spokenFor + c.cachedFilesBytes;
    f.installed = c.totalBytes;
    f.free = c.availableBytes;
    return f;
}

// Levels 2 and 3 are yellow, 4 and above red; anything lower keeps the panel's ordinary tint.
QString pressureTintName(qint64 level) {
    if (level > 3) return QStringLiteral("red");
    if (level >= 2) return QStringLiteral("yellow");
    return QStringLiteral("memoryTint");
}

QString explanation(MemoryCompositionPart part) {
    switch (part) {
    case MemoryCompositionPart::app:
        return QStringLiteral("Memory apps allocated with no file behind it. Freeing it means compressing or "
                              "swapping, so this is the part that drives memory pressure.");
    case MemoryCompositionPart::wired:
        return QStringLiteral("Held by the kernel and drivers, and cannot be paged out. It grows with what your "
                              "computer is doing, not with what you can close.");
    case MemoryCompositionPart::compressed:
        return QStringLiteral("Squeezed rather than written to disk. Still in RAM and far cheaper than swap — a "
                              "large figure here is the system coping well, not failing.");
    case MemoryCompositionPart::cachedFiles:
        return QStringLiteral("Recently read files kept in RAM to save reading them again. Not counted as in use: "
                              "Linux releases them the moment anything needs it, so Kestrova's figure and System "
                              "Monitor's both leave them out.");
    case MemoryCompositionPart::free:
        return QStringLiteral("Not held by anything. Linux deliberately keeps this small — unused RAM does no work.");
    }
    // Reached only by a value outside the listed parts, which gets an empty text.
    return {};
}

QString headlineTooltip() {
    return QStringLiteral("\"Memory in use\" is the figure System Monitor calls Memory Used; \"Spoken for\" is what "
                          "apps, the kernel and compression hold. Neither counts cached files, which Linux releases "
                          "on demand.");
}

QString hoveredDetail(const core::MemoryComposition& c, MemoryCompositionPart part) {
    const quint64 bytes = memoryPartBytes(c, part);
    return core::formatMemoryBytes(bytes) + QStringLiteral(" · ") + share(bytes, c.totalBytes);
}

QString legendTooltip(MemoryCompositionPart part) {
    return memoryPartTitle(part) + QStringLiteral(" — ") + explanation(part);
}

// Capped at 1 so that a used figure above the total cannot overfill a bar; without swap the
// fraction is 0.
double swapFraction(quint64 used, quint64 total) {
    if (total == 0) return 0;
    return std::min(1.0, double(used) / double(total));
}

QString swapAllocatedText(quint64 total) {
    if (total > 0) return QStringLiteral("of ") + core::formatMemoryBytes(total) + QStringLiteral(" allocated");
    return QStringLiteral("Linux has allocated no swap");
}

QString swapTooltip() {
    // Linux swaps to fixed swap areas, so the allocated figure is a real ceiling here.
    return QStringLiteral("Memory written out to disk. Linux writes it to the swap areas set up on this computer, "
                          "and the allocated figure is their whole size.");
}

// One sample above 1024 anywhere in the history is enough. Exactly 1024 does not count, and an
// empty history gives false.
bool showsSwapSparkline(const QList<double>& history) {
    return std::any_of(history.begin(), history.end(), [](double v) { return v > 1024; });
}

} // namespace memoryActivity

} // namespace kestrova::overview
