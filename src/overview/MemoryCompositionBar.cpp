/*
 * Turns a memory composition and a pressure level into the texts, tints, widths and opacities that
 * a view draws. The functions keep no state between calls. Widths, tooltips and the summary take a
 * part's amount from memoryPartBytes, so they agree on what belongs to it. Raw names come from the
 * enum's meta-object, and the lookup from a name searches with that same conversion.
 */
#include "overview/MemoryCompositionBar.h"

#include "core/Formatters.h"

#include <QMetaEnum>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace kestrova::overview {

// The enumerator's own spelling is the raw value, so renaming one changes the string that
// memoryPartFromRaw accepts.
QString memoryPartRawValue(MemoryCompositionPart part) {
    return QString::fromLatin1(QMetaEnum::fromType<MemoryCompositionPart>().valueToKey(int(part)));
}

std::optional<MemoryCompositionPart> memoryPartFromRaw(const QString& raw) {
    for (auto part : allMemoryCompositionParts) {
        if (memoryPartRawValue(part) == raw) return part;
    }
    return std::nullopt;
}

QString memoryPartTitle(MemoryCompositionPart part) {
    switch (part) {
    case MemoryCompositionPart::app: return QStringLiteral("App Memory");
    case MemoryCompositionPart::wired: return QStringLiteral("Wired");
    case MemoryCompositionPart::compressed: return QStringLiteral("Compressed");
    case MemoryCompositionPart::cachedFiles: return QStringLiteral("Cached Files");
    case MemoryCompositionPart::free: return QStringLiteral("Free");
    }
    return {};
}

NamedTint memoryPartTint(MemoryCompositionPart part) {
    switch (part) {
    case MemoryCompositionPart::app: return {QStringLiteral("memoryTint"), 1.0};
    case MemoryCompositionPart::wired: return {QStringLiteral("indigo"), 1.0};
    case MemoryCompositionPart::compressed: return {QStringLiteral("teal"), 1.0};
    case MemoryCompositionPart::cachedFiles: return {QStringLiteral("blue"), 0.45};
    case MemoryCompositionPart::free: return {QStringLiteral("primary"), 0.14};
    }
    return {};
}

quint64 memoryPartBytes(const core::MemoryComposition& c, MemoryCompositionPart part) {
    switch (part) {
    case MemoryCompositionPart::app: return c.appBytes;
    case MemoryCompositionPart::wired: return c.wiredBytes;
    case MemoryCompositionPart::compressed: return c.compressedBytes;
    case MemoryCompositionPart::cachedFiles: return c.cachedFilesBytes;
    // The part titled Free takes its amount from availableBytes.
    case MemoryCompositionPart::free: return c.availableBytes;
    }
    return 0;
}

double memorySegmentWidth(const core::MemoryComposition& c, MemoryCompositionPart part, double barWidth) {
    // A total of zero would make the division below meaningless.
    if (c.totalBytes == 0) return 0;
    const double fraction = std::min(1.0, double(memoryPartBytes(c, part)) / double(c.totalBytes));
    const double width = barWidth * fraction;
    // A sliver under one unit is dropped: on a bar 400 wide, a part of 0.2 % would be 0.8 and
    // becomes 0, while 0.5 % keeps its 2. The dropped width is not handed to the other parts.
    return width < 1.0 ? 0.0 : width;
}

double memorySegmentOpacity(MemoryCompositionPart part, std::optional<MemoryCompositionPart> hovered) {
    return !hovered || *hovered == part ? 1.0 : 0.35;
}

std::optional<MemoryCompositionPart> memoryHoverAfterLeave(std::optional<MemoryCompositionPart> hovered,
                                                           MemoryCompositionPart left) {
    // When the pointer enters the next segment before the leave of the previous one arrives,
    // hovered already names the new part and stays. An empty hovered equals no part and is
    // returned as it is.
    if (hovered == left) return std::nullopt;
    return hovered;
}

QString memorySegmentTooltip(const core::MemoryComposition& c, MemoryCompositionPart part) {
    const quint64 bytes = memoryPartBytes(c, part);
    // 4 GiB of 16 GiB reads 25.0%. Unlike the width, this share is not capped at 100.
    const QString share = c.totalBytes == 0
                              ? QStringLiteral("—")
                              : QString::asprintf("%.1f%%", double(bytes) / double(c.totalBytes) * 100.0);
    return memoryPartTitle(part) + QStringLiteral(" — ") + core::formatMemoryBytes(bytes) + QStringLiteral(" (") +
           share + QStringLiteral(")");
}

QString memoryCompositionSummary(const core::MemoryComposition& c) {
    std::vector<std::pair<MemoryCompositionPart, quint64>> parts;
    for (auto part : allMemoryCompositionParts) {
        if (const quint64 b = memoryPartBytes(c, part); b > 0) parts.emplace_back(part, b);
    }
    if (parts.empty()) return QStringLiteral("No measurement yet");
    // The stable sort leaves parts of equal size in the bar's order, so the spoken text does not
    // depend on how ties are broken.
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList pieces;
    for (const auto& [part, bytes] : parts) pieces.append(memoryPartTitle(part) + QLatin1Char(' ') + core::formatMemoryBytes(bytes));
    return pieces.join(QStringLiteral(", "));
}

// In-between values fall to the lower step: 3 reads Warning, 0 and negative levels read Normal,
// and values above 4 read Critical.
MemoryPressureBadgeStyle memoryPressureBadge(qint64 level) {
    MemoryPressureBadgeStyle s;
    if (level < 2) {
        s.word = QStringLiteral("Normal");
        s.colorName = QStringLiteral("green");
    } else if (level < 4) {
        s.word = QStringLiteral("Warning");
        s.colorName = QStringLiteral("yellow");
    } else {
        s.word = QStringLiteral("Critical");
        s.colorName = QStringLiteral("red");
    }
    s.dotActive = level > 1;
    s.tooltip = level > 1
                    ? QStringLiteral("The system is reporting memory pressure. Quitting a large app or freeing inactive "
                                     "memory will help.")
                    : QStringLiteral("The system reports normal memory pressure — a high \"in use\" figure on its own "
                                     "is not a problem.");
    return s;
}

} // namespace kestrova::overview
