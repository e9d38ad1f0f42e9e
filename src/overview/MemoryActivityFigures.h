#pragma once

#include "core/MemoryComposition.h"
#include "overview/MemoryCompositionBar.h"

#include <QList>
#include <QString>
#include <optional>

// The memory activity panel's figures and texts; colours are theme property names ("memoryTint", "red", …).
namespace kestrova::overview {

namespace memoryActivity {
int rowSpacing(int density);
int traceHeight(int density);
struct Figures {
    quint64 inUse = 0, installed = 0, spokenFor = 0, free = 0;
};
// `usedBytes` is the sampler's memory in use (total − MemAvailable, as free, KDE and GNOME count it: the
// page cache is not in use); without a reading the composition's own sum stands in.
Figures figures(const core::MemoryComposition& c, std::optional<quint64> usedBytes = std::nullopt);
QString pressureTintName(qint64 level);
QString explanation(MemoryCompositionPart part);
QString headlineTooltip();
// "<bytes> · <share>" for a hovered part.
QString hoveredDetail(const core::MemoryComposition& c, MemoryCompositionPart part);
QString legendTooltip(MemoryCompositionPart part);
double swapFraction(quint64 used, quint64 total);
QString swapAllocatedText(quint64 total);
QString swapTooltip();
bool showsSwapSparkline(const QList<double>& history);
} // namespace memoryActivity

} // namespace kestrova::overview
