/*
 * Draws a cut-corner bar whose length cellMeterWidth derives from the fraction and the item's
 * width. A change of either runs resize, which stores the length that paint uses and asks for a
 * redraw.
 */
#include "ui/CellMeterBar.h"

#include "ui/TacticalHUD.h"
#include "ui/arcade/ArcadeGeometry.h"

#include <QPainter>
#include <cmath>

namespace kestrova::ui {

CellMeterBar::CellMeterBar(QQuickItem* parent) : PaintedDecoration(parent) {
    connect(this, &QQuickItem::widthChanged, this, &CellMeterBar::resize);
}

void CellMeterBar::setFraction(double fraction) {
    // NaN never equals itself, so without the second test a repeated NaN would signal each time.
    if (fraction == fraction_ || (std::isnan(fraction) && std::isnan(fraction_))) return;
    fraction_ = fraction;
    emit fractionChanged();
    resize();
}

void CellMeterBar::resize() {
    const double w = cellMeterWidth(fraction_, width());
    if (w == barWidth_) return;
    barWidth_ = w;
    emit barWidthChanged();
    update();
}

void CellMeterBar::paint(QPainter* painter) {
    if (barWidth_ <= 0 || height() <= 0 || fillColor_.alpha() == 0) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(arcade::arcadeOutline(QRectF(0, 0, barWidth_, height()), cut_), fillColor_);
}

} // namespace kestrova::ui
