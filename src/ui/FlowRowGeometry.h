#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace kestrova::ui {

// Greedy line breaking of children at their ideal sizes: left to right, a new row when the next child
// would make the row wider than the width offered; a row always holds at least one child.
struct FlowRowGeometry {
    double spacing = 0;
    double lineSpacing = 0;

    // Each row is the indices of its children, in order.
    static QList<QList<int>> rows(const QList<QSizeF>& ideal, double spacing, double maxWidth);
    // The tallest ideal height of each row.
    static QList<double> rowHeights(const QList<QSizeF>& ideal, const QList<QList<int>>& rows);

    // The size the rows need for the proposed width; no width means one row.
    QSizeF sizeThatFits(const QList<QSizeF>& ideal, std::optional<double> proposedWidth) const;
    // The top-left corner of every child inside `bounds`, each centred vertically in its row.
    QList<QPointF> place(const QList<QSizeF>& ideal, const QRectF& bounds) const;
};

} // namespace kestrova::ui
