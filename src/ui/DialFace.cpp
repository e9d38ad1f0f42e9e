#include "ui/DialFace.h"

#include "ui/arcade/ArcadeGeometryQml.h"
#include "ui/TacticalHUD.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>

namespace kestrova::ui {
namespace {

// An arc about the centre of `box` with radius half its shorter side; angles clockwise on screen from
// 3 o'clock, as the dial's own are (QPainterPath turns the other way).
QPainterPath arc(const QRectF& box, double start, double sweep) {
    const double r = std::min(box.width(), box.height()) / 2;
    const QRectF square(box.center().x() - r, box.center().y() - r, 2 * r, 2 * r);
    QPainterPath path;
    path.arcMoveTo(square, -start);
    path.arcTo(square, -start, -sweep);
    return path;
}

} // namespace

DialFace::DialFace(QQuickItem* parent) : PaintedDecoration(parent) {}

void DialFace::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const auto stroke = [painter](const QPainterPath& path, const QColor& color, qreal width) {
        if (color.alpha() == 0 || width <= 0 || path.isEmpty()) return;
        painter->strokePath(path, QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    };
    stroke(arc(box, kDialStart, kDialSweep), trackColor_, ring_);

    const std::optional<double> line = arcade::optionalNumber(redline_);
    if (const auto zone = redZoneFraction(line); line && zone && *zone >= 0)
        stroke(arc(box, kDialStart + kDialSweep * *line, kDialSweep * std::clamp(*zone, 0.0, 1.0)), zoneColor_, ring_);

    // The ticks stand inside the ring.
    const double inset = ring_ + 2.5;
    const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    if (inner.width() > 0 && inner.height() > 0) {
        QPainterPath ticks;
        for (const QLineF& tick : dialTicks(inner, kDialStart, kDialSweep, 10, 6, 3)) {
            ticks.moveTo(tick.p1());
            ticks.lineTo(tick.p2());
        }
        stroke(ticks, tickColor_, 1);
    }
}

} // namespace kestrova::ui
