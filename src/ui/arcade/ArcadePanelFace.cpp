/*
 * Paints one of two layers of a panel, chosen by front_: the cut-corner surface, or the strokes
 * that frame it. Both derive the same box and outline from the item's size, so the two layers line
 * up when the front item is larger by the bleed on each side. Style numbers come from the shared
 * panel style.
 */
#include "ui/arcade/ArcadePanelFace.h"

#include "ui/arcade/ArcadeGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace kestrova::ui {
namespace {

QColor withAlpha(const QColor& color, double alpha) {
    QColor c = color;
    // Replaces the colour's own alpha instead of multiplying by it.
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

ArcadePanelFace::ArcadePanelFace(QQuickItem* parent) : PaintedDecoration(parent) {}

void ArcadePanelFace::paint(QPainter* painter) {
    const qreal inset = front_ ? kBleed : 0;
    // A front item of 104 × 54 frames a panel of 100 × 50.
    const QRectF box(0, 0, width() - 2 * inset, height() - 2 * inset);
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(inset, inset);
    const arcade::PanelStyle style = arcade::panelStyle(prominent_);
    const QPainterPath outline = arcade::arcadeOutline(box, arcade::kPanelCut);
    if (!front_) {
        QLinearGradient wash(box.topLeft(), box.bottomRight());
        wash.setColorAt(0, withAlpha(tint_, style.washOpacity));
        // Fades to the tint at zero alpha, so the hue stays the same across the panel.
        wash.setColorAt(1, withAlpha(tint_, 0));
        painter->fillPath(outline, wash);
        if (fill_.alpha() > 0) painter->fillPath(outline, fill_);
        return;
    }
    // A stroke is centred on its path; the widest, 1.8, reaches 0.9 outside the box and fits
    // within the bleed of 2.
    painter->strokePath(outline, QPen(withAlpha(tint_, style.outlineOpacity), style.outlineWidth, Qt::SolidLine,
                                      Qt::FlatCap, Qt::MiterJoin));
    QPen bracketPen(withAlpha(tint_, style.bracketOpacity), style.bracketWidth, Qt::SolidLine, Qt::FlatCap,
                    Qt::MiterJoin);
    // With no inset the brackets lie on the outline's two square corners.
    painter->strokePath(arcade::cornerBrackets(box, style.bracketArm, 0), bracketPen);
}

} // namespace kestrova::ui
