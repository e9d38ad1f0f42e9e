/*
 * Feeds the memory panel by reading the monitor afresh in each getter and passing the values to
 * the memoryActivity functions and the composition bar's helpers. The only state held here is the
 * hovered part and the bar width; figures are not cached, so a getter reflects whatever the
 * monitor holds when it is called. Without a monitor, default-constructed readings take its place,
 * and the getters need no null checks of their own unless they ask the monitor directly.
 */
#include "overview/MemoryActivityModel.h"

#include "core/Formatters.h"
#include "overview/MemoryActivityFigures.h"

namespace kestrova::overview {

// The monitor may be unset, so callers get an empty snapshot instead of a null dereference.
core::ResourceSnapshot MemoryActivityModel::snapshot() const {
    return monitor() ? monitor()->snapshot() : core::ResourceSnapshot{};
}

core::MemoryComposition MemoryActivityModel::composition() const {
    return monitor() ? monitor()->memoryComposition() : core::MemoryComposition{};
}

// Works on raw strings at the edges and on parts in between. A name that matches no part is
// ignored and leaves the hover as it was; when no part remains hovered, the empty string is
// stored.
void MemoryActivityModel::leave(const QString& part) {
    const auto left = memoryPartFromRaw(part);
    if (!left) return;
    const auto after = memoryHoverAfterLeave(memoryPartFromRaw(hovered_), *left);
    setHovered(after ? memoryPartRawValue(*after) : QString());
}

int MemoryActivityModel::rowSpacing() const { return memoryActivity::rowSpacing(density()); }
int MemoryActivityModel::traceHeight() const { return memoryActivity::traceHeight(density()); }

namespace {
// A total of 0 marks a snapshot without a memory reading. Its used figure is then withheld, so the
// composition's sum is used instead of a misleading 0.
memoryActivity::Figures figuresOf(const core::MemoryComposition& c, const core::ResourceSnapshot& s) {
    return memoryActivity::figures(c, s.totalMemoryBytes > 0 ? std::optional<quint64>(s.usedMemoryBytes)
                                                             : std::nullopt);
}
} // namespace

QString MemoryActivityModel::inUseText() const {
    return core::formatMemoryBytes(figuresOf(composition(), snapshot()).inUse);
}
// The installed amount comes from the composition, not from the snapshot's total, as figures()
// copies it from there.
QString MemoryActivityModel::installedText() const {
    return core::formatMemoryBytes(figuresOf(composition(), snapshot()).installed);
}
QString MemoryActivityModel::spokenForText() const {
    return core::formatMemoryBytes(figuresOf(composition(), snapshot()).spokenFor);
}
QString MemoryActivityModel::freeText() const {
    return core::formatMemoryBytes(figuresOf(composition(), snapshot()).free);
}

QString MemoryActivityModel::pressureTint() const { return memoryActivity::pressureTintName(snapshot().pressureLevel); }
MemoryPressureBadgeStyle MemoryActivityModel::pressureBadge() const {
    return memoryPressureBadge(snapshot().pressureLevel);
}
QString MemoryActivityModel::headlineTooltip() const { return memoryActivity::headlineTooltip(); }
QString MemoryActivityModel::summary() const { return memoryCompositionSummary(composition()); }

// Builds the map shared by parts() and hoveredPart(), so the legend and the hovered detail show
// the same values for a part. The keys are read by name in QML and must match the list in the
// header.
QVariantMap MemoryActivityModel::part(MemoryCompositionPart part) const {
    const core::MemoryComposition c = composition();
    const NamedTint tint = memoryPartTint(part);
    return {{QStringLiteral("part"), memoryPartRawValue(part)},
            {QStringLiteral("title"), memoryPartTitle(part)},
            {QStringLiteral("tint"), tint.colorName},
            {QStringLiteral("tintOpacity"), tint.opacity},
            {QStringLiteral("width"), memorySegmentWidth(c, part, barWidth_)},
            {QStringLiteral("opacity"), memorySegmentOpacity(part, memoryPartFromRaw(hovered_))},
            {QStringLiteral("tooltip"), memorySegmentTooltip(c, part)},
            {QStringLiteral("bytesText"), core::formatMemoryBytes(memoryPartBytes(c, part))},
            {QStringLiteral("detail"), memoryActivity::hoveredDetail(c, part)},
            {QStringLiteral("explanation"), memoryActivity::explanation(part)},
            {QStringLiteral("legendTooltip"), memoryActivity::legendTooltip(part)}};
}

QVariantList MemoryActivityModel::parts() const {
    QVariantList out;
    for (auto p : allMemoryCompositionParts) out.append(part(p));
    return out;
}

// An empty or unknown hover yields an invalid QVariant, which QML sees as undefined.
QVariant MemoryActivityModel::hoveredPart() const {
    const auto p = memoryPartFromRaw(hovered_);
    return p ? QVariant(part(*p)) : QVariant();
}

double MemoryActivityModel::swapFraction() const {
    const auto s = snapshot();
    return memoryActivity::swapFraction(s.swapUsedBytes, s.swapTotalBytes);
}
QString MemoryActivityModel::swapUsedText() const { return core::formatMemoryBytes(snapshot().swapUsedBytes); }
// Looks at the used bytes alone, whatever the allocated total says.
bool MemoryActivityModel::swapUsed() const { return snapshot().swapUsedBytes > 0; }
QString MemoryActivityModel::swapAllocatedText() const {
    return memoryActivity::swapAllocatedText(snapshot().swapTotalBytes);
}
QString MemoryActivityModel::swapTooltip() const { return memoryActivity::swapTooltip(); }

// The rate must exceed 1024, the same bound the sparkline applies to its samples. The text below
// has no such limit and formats 0 without a monitor.
bool MemoryActivityModel::showsSwapRate() const { return monitor() && monitor()->swapOutRate() > 1024; }
QString MemoryActivityModel::swapRateText() const {
    return core::formatByteRate(monitor() ? monitor()->swapOutRate() : 0);
}
// An empty history stands in for a missing monitor, which keeps the sparkline hidden.
bool MemoryActivityModel::showsSwapSparkline() const {
    return memoryActivity::showsSwapSparkline(monitor() ? monitor()->swapOutHistory() : QList<double>{});
}

} // namespace kestrova::overview
