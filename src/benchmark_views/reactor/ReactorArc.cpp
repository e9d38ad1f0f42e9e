/*
 * Paints a gradient-stroked arc as a Quick item. The setters ignore an unchanged value and
 * otherwise pass through changedTo, which notifies bindings and requests a repaint. Range limits
 * are applied in paint, so the properties return exactly what was set.
 */
#include "benchmark_views/reactor/ReactorArc.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {

ReactorArc::ReactorArc(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ReactorArc::setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    changedTo();
}

void ReactorArc::setLineWidth(double width) {
    if (width == lineWidth_) return;
    lineWidth_ = width;
    changedTo();
}

void ReactorArc::setTopColor(const QColor& color) {
    if (color == top_) return;
    top_ = color;
    changedTo();
}

void ReactorArc::setBottomColor(const QColor& color) {
    if (color == bottom_) return;
    bottom_ = color;
    changedTo();
}

void ReactorArc::changedTo() {
    // Calling update only schedules painting, so several property changes in a row can share one
    // repaint.
    emit changed();
    update();
}

void ReactorArc::paint(QPainter* painter) {
    // Checked for finiteness first because std::clamp would let NaN through to the angle.
    const double share =
        std::isfinite(fraction_) ? std::clamp(fraction_, minimumFraction, 1.0) : minimumFraction;
    // A pen straddles its path, hence half a stroke on each side: a 100-wide item with a stroke of
    // 4 gets a box from 2 to 98.
    const QRectF box =
        boundingRect().adjusted(lineWidth_ / 2, lineWidth_ / 2, -lineWidth_ / 2, -lineWidth_ / 2);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, top_);
    shade.setColorAt(1, bottom_);
    QPen pen(QBrush(shade), lineWidth_, Qt::SolidLine, Qt::RoundCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // Qt counts sixteenths of a degree, anticlockwise from three o'clock.
    painter->drawArc(box, 90 * 16, -int(std::lround(share * 360 * 16)));
}

} // namespace kestrova::benchmark_views
