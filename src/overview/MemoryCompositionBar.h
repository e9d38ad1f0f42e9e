#pragma once

#include "core/MemoryComposition.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kestrova::overview {

struct MemoryCompositionPartMeta {
    Q_GADGET
public:
    // The five parts of physical memory, in the bar's order.
    enum class Part { app, wired, compressed, cachedFiles, free };
    Q_ENUM(Part)
};
using MemoryCompositionPart = MemoryCompositionPartMeta::Part;

inline constexpr std::array<MemoryCompositionPart, 5> allMemoryCompositionParts{
    MemoryCompositionPart::app, MemoryCompositionPart::wired, MemoryCompositionPart::compressed,
    MemoryCompositionPart::cachedFiles, MemoryCompositionPart::free};

// A theme colour by name with the opacity it is drawn at.
struct NamedTint {
    QString colorName;
    double opacity = 1.0;
    bool operator==(const NamedTint&) const = default;
};

QString memoryPartRawValue(MemoryCompositionPart part);
std::optional<MemoryCompositionPart> memoryPartFromRaw(const QString& raw);
QString memoryPartTitle(MemoryCompositionPart part);
NamedTint memoryPartTint(MemoryCompositionPart part);
quint64 memoryPartBytes(const core::MemoryComposition& c, MemoryCompositionPart part);

// The bar's geometry and texts; the view only draws them.
double memorySegmentWidth(const core::MemoryComposition& c, MemoryCompositionPart part, double barWidth);
double memorySegmentOpacity(MemoryCompositionPart part, std::optional<MemoryCompositionPart> hovered);
// The hovered part after the pointer leaves `left`: cleared only when it still names that part.
std::optional<MemoryCompositionPart> memoryHoverAfterLeave(std::optional<MemoryCompositionPart> hovered,
                                                           MemoryCompositionPart left);
QString memorySegmentTooltip(const core::MemoryComposition& c, MemoryCompositionPart part);
// The bar's accessibility value: the non-zero parts, largest first.
QString memoryCompositionSummary(const core::MemoryComposition& c);

// The pressure badge for a kernel pressure level (1 normal, 2 warning, 4 critical).
struct MemoryPressureBadgeStyle {
    Q_GADGET
    QML_VALUE_TYPE(memoryPressureBadgeStyle)
    Q_PROPERTY(QString word MEMBER word)
    Q_PROPERTY(QString colorName MEMBER colorName)
    Q_PROPERTY(bool dotActive MEMBER dotActive)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
public:
    QString word;      // shown upper-cased
    QString colorName; // "green", "yellow" or "red"
    bool dotActive = false;
    QString tooltip;
};
MemoryPressureBadgeStyle memoryPressureBadge(qint64 level);

} // namespace kestrova::overview
