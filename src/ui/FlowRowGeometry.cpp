/*
 * Breaks a list of sizes into rows, then derives a total size or a position for each child from
 * those rows. sizeThatFits() and place() both call rows() first and feed its result to
 * rowHeights(). They agree on the breaks only when given the same width.
 */
#include "FlowRowGeometry.h"

#include <algorithm>
#include <limits>

namespace kestrova::ui {

QList<QList<int>> FlowRowGeometry::rows(const QList<QSizeF>& ideal, double spacing, double maxWidth) {
    QList<QList<int>> result;
    QList<int> current;
    double x = 0;
    for (int i = 0; i < ideal.size(); ++i) {
        const double w = ideal[i].width();
        // The first child of a row skips the width test, so one wider than maxWidth gets a row to
        // itself and no empty row arises.
        if (current.isEmpty()) {
            current.append(i);
            x = w;
            continue;
        }
        // Widths 40, 50, 30 with spacing 10 and maxWidth 100: 40 + 10 + 50 = 100 still fits, 100 +
        // 10 + 30 = 140 doesn't, giving rows {0, 1} and {2}.
        const double candidate = x + spacing + w;
        if (candidate > maxWidth) {
            result.append(current);
            current = {i};
            x = w;
        } else {
            current.append(i);
            x = candidate;
        }
    }
    if (!current.isEmpty()) result.append(current);
    return result;
}

QList<double> FlowRowGeometry::rowHeights(const QList<QSizeF>& ideal, const QList<QList<int>>& rows) {
    QList<double> heights;
    for (const QList<int>& row : rows) {
        double h = 0;
        for (int i : row)
            h = std::max(h, ideal[i].height());
        heights.append(h);
    }
    return heights;
}

QSizeF FlowRowGeometry::sizeThatFits(const QList<QSizeF>& ideal, std::optional<double> proposedWidth) const {
    // With no rows, the line spacing term below would be multiplied by -1.
    if (ideal.isEmpty()) return {0, 0};
    const auto broken = rows(ideal, spacing, proposedWidth.value_or(std::numeric_limits<double>::infinity()));
    const QList<double> heights = rowHeights(ideal, broken);
    double width = 0, height = 0;
    for (qsizetype r = 0; r < broken.size(); ++r) {
        double rowWidth = spacing * double(broken[r].size() - 1);
        for (int i : broken[r])
            rowWidth += ideal[i].width();
        width = std::max(width, rowWidth);
        height += heights[r];
    }
    height += lineSpacing * double(broken.size() - 1);
    return {width, height};
}

QList<QPointF> FlowRowGeometry::place(const QList<QSizeF>& ideal, const QRectF& bounds) const {
    QList<QPointF> origins(ideal.size());
    const auto broken = rows(ideal, spacing, bounds.width());
    const QList<double> heights = rowHeights(ideal, broken);
    double y = bounds.top();
    for (qsizetype r = 0; r < broken.size(); ++r) {
        double x = bounds.left();
        for (int i : broken[r]) {
            // Stored by child index. A child 20 high in a row 30 high starts 5 below the row's
            // top.
            origins[i] = {x, y + (heights[r] - ideal[i].height()) / 2};
            x += ideal[i].width() + spacing;
        }
        y += heights[r] + lineSpacing;
    }
    return origins;
}

} // namespace kestrova::ui
