/*
 * Paints back to front: the cut-corner fill, then the grid, then the dashed guide lines across the
 * full width. A layer whose colour is fully transparent is skipped.
 */
#include "ui/ChartBackdrop.h"

#include "ui/arcade/ArcadeGeometry.h"
#include "ui/TacticalHUD.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace kestrova::ui {

ChartBackdrop::ChartBackdrop(QQuickItem* parent) : PaintedDecoration(parent) {}

void ChartBackdrop::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (fillColor_.alpha() > 0) painter->fillPath(arcade::arcadeOutline(box, cut_), fillColor_);
    if (gridSpacing_ > 0 && gridColor_.alpha() > 0 && gridWidth_ > 0)
        painter->strokePath(hudGrid(box, gridSpacing_), QPen(gridColor_, gridWidth_, Qt::SolidLine, Qt::FlatCap));
    // Heights and colours pair by index, so the shorter list sets how many guides are drawn.
    for (qsizetype i = 0; i < guideYs_.size() && i < guideColors_.size(); ++i) {
        const double y = guideYs_[i];
        const QColor color = guideColors_[i].value<QColor>();
        if (!std::isfinite(y) || !color.isValid() || color.alpha() == 0) continue;
        // Three on, three off, with square ends.
        QPen pen(color, 1, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
        // Dash lengths count in pen widths, so they equal item units only while the pen is 1 wide.
        pen.setDashPattern({3, 3});
        painter->setPen(pen);
        painter->drawLine(QPointF(0, y), QPointF(box.width(), y));
    }
}

} // namespace kestrova::ui
