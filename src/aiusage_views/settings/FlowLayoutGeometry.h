#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace kestrova::aiusage_views::flow {

// Children side by side, a new line when the next one would cross the right edge, like words in a
// paragraph. Lines are left-aligned and top-aligned; the first child of a line stays on it however wide.

// The size the layout wants for children of these ideal sizes. Without a width it is one line, as wide as
// the children plus one spacing per child; with one, the width is that width whatever the children need.
QSizeF measure(const QList<QSizeF>& sizes, std::optional<double> width, double spacing);

// Each child's top-left corner inside `bounds`.
QList<QPointF> place(const QList<QSizeF>& sizes, const QRectF& bounds, double spacing);

} // namespace kestrova::aiusage_views::flow
