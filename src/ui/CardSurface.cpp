/*
 * Paints a card in one of two parts chosen by `part_`: `Under` draws the shadow and the fill,
 * otherwise the outline and brackets are stroked.
 */
#include "ui/CardSurface.h"

#include "ui/arcade/ArcadeGeometry.h"
#include "ui/TacticalHUD.h"

#include <QPainter>
#include <QPen>

namespace kestrova::ui {

CardSurface::CardSurface(QQuickItem* parent) : PaintedDecoration(parent) {}

void CardSurface::paint(QPainter* painter) {
    // The margin is the room around the card for its shadow, which reaches 3 points past the sides
    // and 5 below.
    const QRectF card(margin_, margin_, width() - 2 * margin_, height() - 2 * margin_);
    if (card.width() <= 0 || card.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const auto stroke = [painter](const QPainterPath& path, const QColor& color, qreal width) {
        // A width of 0 has to be skipped, since QPen would draw it as a one-pixel line.
        if (color.alpha() == 0 || width <= 0) return;
        QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->strokePath(path, pen);
    };
    if (part_ == Under) {
        // The shadow: black at 0.06 in all, 2 points down, softened by four outlines each a point wider.
        for (int i = 0; i < 4; ++i) {
            const QRectF spread(card.x() - i, card.y() + 2 - i, card.width() + 2 * i, card.height() + 2 * i);
            painter->fillPath(arcade::arcadeOutline(spread, cut_ + i), QColor::fromRgbF(0, 0, 0, 0.06f / 4));
        }
        // Drawn after the shadow so that it covers the part under the card.
        painter->fillPath(arcade::arcadeOutline(card, cut_), fillColor_);
    } else {
        stroke(arcade::arcadeOutline(card, cut_), outlineColor_, outlineWidth_);
        stroke(hudBrackets(card, bracketArm_, 0), bracketColor_, bracketWidth_);
    }
}

} // namespace kestrova::ui
