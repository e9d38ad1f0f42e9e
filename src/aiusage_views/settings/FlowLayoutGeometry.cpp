/*
 * Computes line wrapping from plain sizes, without touching any items. Both functions walk the
 * sizes with the same break rule and spacing, so a change to one must be made in the other, or the
 * measured height no longer fits the placed children.
 */
#include "aiusage_views/settings/FlowLayoutGeometry.h"

#include <algorithm>
#include <limits>

namespace kestrova::aiusage_views::flow {

QSizeF measure(const QList<QSizeF>& sizes, std::optional<double> width, double spacing) {
    const double available = width.value_or(std::numeric_limits<double>::infinity());
    double x = 0, y = 0, lineHeight = 0;
    for (const QSizeF& size : sizes) {
        // Strict, and without the trailing spacing: a child ending exactly at the edge stays on the line.
        if (x > 0 && x + size.width() > available) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    // Sizes 40x10, 50x20 and 30x10 with width 100 and spacing 10 give 100x40: the second child
    // ends exactly at 100 and stays, the third starts a line at y = 20 + 10.
    return {width ? *width : x, y + lineHeight};
}

// For that same example in bounds at the origin, the corners are (0,0), (50,0) and (0,30).
QList<QPointF> place(const QList<QSizeF>& sizes, const QRectF& bounds, double spacing) {
    QList<QPointF> origins;
    origins.reserve(sizes.size());
    double x = bounds.left(), y = bounds.top(), lineHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            x = bounds.left();
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        origins.append({x, y});
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    return origins;
}

} // namespace kestrova::aiusage_views::flow
