/*
 * Splits memory use into coloured segments for the card's bar and prepares the texts and positions
 * that go with them. MemorySegment::segments ranks the applications and gathers the remainder; the
 * MemoryCard functions then take those segments, or the hovered one, and derive widths, offsets,
 * tooltips and the status line. All of it is computed from the arguments, with the palette as the
 * only stored data.
 */
#include "overview/MemoryCardModel.h"

#include "core/Formatters.h"

#include <algorithm>

namespace kestrova::overview {

const QList<QString>& MemorySegment::palette() {
    static const QList<QString> colours{QStringLiteral("purple"), QStringLiteral("blue"),  QStringLiteral("teal"),
                                        QStringLiteral("green"),  QStringLiteral("orange"), QStringLiteral("pink"),
                                        QStringLiteral("indigo"), QStringLiteral("brown")};
    return colours;
}

QList<MemorySegment> MemorySegment::segments(const QList<core::AppUsage>& apps, quint64 total, int limit) {
    QList<MemorySegment> out;
    if (total == 0) return out;
    // 0.5 % of the total: with 16,000,000,000 bytes an application needs 80,000,000 for a segment
    // of its own.
    const quint64 threshold = total / 200;
    QList<core::AppUsage> sorted = apps;
    // The stable sort keeps applications of equal size in their incoming order, so ties do not
    // swap places or colours for the same input.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const core::AppUsage& a, const core::AppUsage& b) { return a.memoryBytes > b.memoryBytes; });
    qsizetype kept = 0;
    // Since sizes only fall from here on, the first application under the threshold ends the
    // search. Colours follow the rank and wrap around: the ninth segment is purple again.
    while (kept < sorted.size() && kept < limit && sorted[kept].memoryBytes >= threshold) {
        const auto& app = sorted[kept];
        out.append({app.id, app.name, app.memoryBytes, palette()[kept % palette().size()]});
        ++kept;
    }
    quint64 rest = 0;
    // Covers both the applications under the threshold and those beyond the limit. Gray is not in
    // the palette, so the remainder never shares an application's colour.
    for (qsizetype i = kept; i < sorted.size(); ++i) rest += sorted[i].memoryBytes;
    if (rest >= threshold) out.append({otherID, QStringLiteral("Other processes"), rest, QStringLiteral("gray")});
    return out;
}

namespace MemoryCard {

QString shareText(quint64 bytes, quint64 total) {
    if (total == 0) return QStringLiteral("—");
    return QString::asprintf("%.1f%%", static_cast<double>(bytes) / static_cast<double>(total) * 100.0);
}

std::pair<QString, QString> pressureChip(qint64 level) {
    if (level >= 4) return {QStringLiteral("Critical"), QStringLiteral("red")};
    if (level >= 2) return {QStringLiteral("Warning"), QStringLiteral("yellow")};
    return {QStringLiteral("Normal"), QStringLiteral("green")};
}

QString segmentTooltip(const MemorySegment& segment, quint64 total) {
    return segment.name + QStringLiteral(" — ") + core::formatMemoryBytes(segment.bytes) + QStringLiteral(" (") +
           shareText(segment.bytes, total) + QStringLiteral(")");
}

// The order of the checks sets the priority. A gain of 0 is passed over, so the line shows the
// used amount instead of announcing nothing freed.
StatusLine statusLine(const std::optional<MemorySegment>& hovered, std::optional<quint64> freedWhileDone,
                      quint64 usedBytes, quint64 totalBytes) {
    if (hovered)
        return {StatusLine::Kind::segment, hovered->name,
                core::formatMemoryBytes(hovered->bytes) + QStringLiteral(" · ") + shareText(hovered->bytes, totalBytes),
                hovered->color};
    if (freedWhileDone && *freedWhileDone > 0)
        return {StatusLine::Kind::freed, QStringLiteral("Freed ") + core::formatBytes(*freedWhileDone), {}, {}};
    return {StatusLine::Kind::used, core::formatBytes(usedBytes), {}, {}};
}

// For a bar of 100 and a total of 1000, 500 bytes give 50, while 5 bytes would give 0.5 and are
// raised to 2.
double segmentWidth(double barWidth, quint64 bytes, quint64 total) {
    const double w = total == 0 ? 0.0 : barWidth * static_cast<double>(bytes) / static_cast<double>(total);
    return std::max(2.0, w);
}

// Sums the same raised widths the segments are drawn with, so neighbours do not overlap: in that
// example the third segment starts at 50 + 1 + 2 + 1 = 54. An index past the end stops at the last
// segment.
double segmentOffset(double barWidth, const QList<MemorySegment>& segments, qsizetype index, quint64 total) {
    double x = 0;
    for (qsizetype i = 0; i < std::min(index, segments.size()); ++i)
        x += segmentWidth(barWidth, segments[i].bytes, total) + 1;
    return x;
}

} // namespace MemoryCard

} // namespace kestrova::overview
