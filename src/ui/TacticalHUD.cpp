/*
 * Computes the shapes of the dial gauge, its grid and brackets, and the rules for the gauge's
 * colour, peak mark and spoken value. The dial functions share one centre and radius taken from
 * the rectangle, and turn a fraction into an angle as start plus a share of the sweep. Nothing is
 * kept between calls.
 */
#include "ui/TacticalHUD.h"

#include "ui/arcade/ArcadeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrova::ui {
namespace {

// As y grows downwards on screen, growing degrees turn clockwise: 90 lies straight below the
// centre.
QPointF polar(double cx, double cy, double r, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

double radiusOf(const QRectF& r) { return std::min(r.width(), r.height()) / 2; }

} // namespace

QPainterPath hudBrackets(const QRectF& rect, double arm, double inset) {
    // The brackets are drawn by the arcade panel too; one geometry serves both.
    return arcade::cornerBrackets(rect, arm, inset);
}

QPainterPath hudGrid(const QRectF& r, double spacing) {
    QPainterPath p;
    // Written as a negation so that a NaN spacing is refused too, along with steps too small to
    // advance sensibly.
    if (!(spacing > 1)) return p;
    // Lines begin one step in and stop short of the far edge: a height of 30 with a spacing of 10
    // gives two, at 10 and 20.
    for (double y = r.top() + spacing; y < r.bottom(); y += spacing) {
        p.moveTo(r.left(), y);
        p.lineTo(r.right(), y);
    }
    for (double x = r.left() + spacing; x < r.right(); x += spacing) {
        p.moveTo(x, r.top());
        p.lineTo(x, r.bottom());
    }
    return p;
}

std::optional<ArcGeometry> dialArc(const QRectF& r, double fraction, double start, double sweep) {
    if (!std::isfinite(fraction) || fraction <= 0) return std::nullopt;
    const QPointF c = r.center();
    // A fraction of 0.5 with a sweep of 270 yields an arc of 135 degrees; 1.4 yields the full 270.
    return ArcGeometry{c.x(), c.y(), radiusOf(r), start, sweep * std::min(1.0, fraction)};
}

std::vector<QLineF> dialTicks(const QRectF& r, double start, double sweep, int count, double longLength,
                              double shortLength) {
    std::vector<QLineF> ticks;
    if (count < 1) return ticks; // never passed; nothing sensible to draw
    const QPointF c = r.center();
    const double radius = radiusOf(r);
    // Both ends of the dial get a tick, hence <=. A count of 10 gives 11 ticks, long at 0, 5 and
    // 10.
    for (int i = 0; i <= count; ++i) {
        const double angle = start + i * sweep / count;
        const double length = i % 5 == 0 ? longLength : shortLength;
        ticks.emplace_back(polar(c.x(), c.y(), radius, angle), polar(c.x(), c.y(), radius - length, angle));
    }
    return ticks;
}

QLineF dialMark(const QRectF& r, double fraction, double start, double sweep, double depth) {
    // Halfway on a dial from 135 with a sweep of 270 is 270 degrees, the top.
    const double angle = start + sweep * arcade::safeFraction(fraction);
    const QPointF c = r.center();
    const double radius = radiusOf(r);
    return {polar(c.x(), c.y(), radius, angle), polar(c.x(), c.y(), radius - depth, angle)};
}

GaugeBand gaugeBand(double fraction, bool hasRedline) {
    if (!hasRedline) return GaugeBand::tint;
    const double p = 100 * arcade::safeFraction(fraction);
    if (p < 60) return GaugeBand::tint;
    if (p < 85) return GaugeBand::yellow;
    return GaugeBand::red;
}

std::optional<double> redZoneFraction(std::optional<double> redline) {
    if (!redline || !std::isfinite(*redline) || *redline >= 1) return std::nullopt;
    // The share of the dial left above the redline: a redline of 0.75 leaves 0.25.
    return 1 - *redline;
}

bool gaugeShowsPeak(double safeValue, std::optional<double> peak) {
    return peak && std::isfinite(*peak) && safeValue < *peak;
}

QString gaugeAccessibleValue(double fraction) {
    return QString::asprintf("%.1f%%", 100 * arcade::safeFraction(fraction));
}

double cellMeterWidth(double fraction, double width) {
    // An infinite fraction ends here with no bar, whereas a finite one above 1 fills the cell.
    if (!std::isfinite(fraction) || fraction <= 0) return 0;
    if (fraction > 1) return width;
    // In a cell 60 wide, a fraction of 0.01 would give 0.6 and is raised to 2.
    return std::max(2.0, width * fraction);
}

} // namespace kestrova::ui
