/*
 * Computes the shapes and numbers that the panels and segmented meters are drawn from. Outlines
 * and brackets are built as painter paths, which can be stroked directly or turned into SVG text.
 * For a meter, the segment count comes first, since the lit count, segment width and tone all
 * depend on it. The functions keep no state, and inputs out of range are mostly folded into a
 * drawable value.
 */
#include "ui/arcade/ArcadeGeometry.h"

#include <algorithm>
#include <cmath>

namespace kestrova::arcade {

double clampedCut(const QRectF& rect, double cut) {
    // A 100 × 12 rectangle limits a cut of 10 to 6, so the two chamfers cannot use up more than
    // the shorter side.
    const double limit = std::min(rect.width(), rect.height()) / 2;
    return std::max(0.0, std::min(cut, limit));
}

QPainterPath arcadeOutline(const QRectF& r, double cut) {
    const double c = clampedCut(r, cut);
    QPainterPath p;
    // Runs clockwise from the end of the top-left chamfer. For 100 × 40 with a cut of 10 the
    // corners are (10,0), (100,0), (100,30), (90,40), (0,40) and (0,10).
    p.moveTo(r.left() + c, r.top());
    p.lineTo(r.right(), r.top());
    p.lineTo(r.right(), r.bottom() - c);
    p.lineTo(r.right() - c, r.bottom());
    p.lineTo(r.left(), r.bottom());
    p.lineTo(r.left(), r.top() + c);
    p.closeSubpath();
    return p;
}

QPainterPath cornerBrackets(const QRectF& rect, double arm, double inset) {
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    QPainterPath p;
    if (r.width() <= 0 || r.height() <= 0) return p;
    // A 30 × 90 box shortens an arm of 15 to 10, so the brackets stay clear of the chamfered
    // corners.
    const double a = std::min(std::min(r.width(), r.height()) / 3, arm);
    if (!(a > 2)) return p;
    p.moveTo(r.right() - a, r.top());
    p.lineTo(r.right(), r.top());
    p.lineTo(r.right(), r.top() + a);
    p.moveTo(r.left(), r.bottom() - a);
    p.lineTo(r.left(), r.bottom());
    p.lineTo(r.left() + a, r.bottom());
    return p;
}

QString svgPathData(const QPainterPath& path) {
    QString out;
    const auto num = [](double v) { return QString::number(v, 'g', 10); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!out.isEmpty()) out += QLatin1Char(' ');
        switch (e.type) {
        case QPainterPath::MoveToElement: out += QLatin1String("M "); break;
        case QPainterPath::LineToElement: out += QLatin1String("L "); break;
        case QPainterPath::CurveToElement: out += QLatin1String("C "); break;
        // A curve is stored as one CurveTo element and two data elements; only the first writes
        // the letter, which gives "C" followed by three points.
        case QPainterPath::CurveToDataElement: break;
        }
        out += num(e.x) + QLatin1Char(' ') + num(e.y);
    }
    // closeSubpath repeats the start point as a line; keep SVG's explicit close for clean joins.
    if (path.elementCount() > 2) {
        const auto first = path.elementAt(0);
        const auto last = path.elementAt(path.elementCount() - 1);
        // The outline ends where it began and gets the Z; the brackets end at another point and
        // stay open.
        if (last.type == QPainterPath::LineToElement && first.x == last.x && first.y == last.y)
            out += QLatin1String(" Z");
    }
    return out;
}

PanelStyle panelStyle(bool prominent) {
    // The values follow the field order of PanelStyle: wash opacity, outline opacity and width,
    // then bracket arm, opacity and width.
    if (prominent) return {0.2, 0.65, 1.5, 15, 0.9, 1.8};
    return {0.1, 0.3, 1.0, 12, 0.55, 1.4};
}

double panelPadding(int density, std::optional<double> padding) {
    if (padding) return *padding;
    switch (density) {
    case kDensityCompact: return 10;
    case kDensityCozy: return 14;
    default: return 18;
    }
}

int meterSegmentCount(double width, std::optional<int> segments) {
    if (segments) return std::max(1, *segments); // 0 or below has no drawing of its own: one segment
    if (!std::isfinite(width) || width <= 0) return 6;
    // One segment per 7 points: a width of 100 gives 14, 30 is raised to 6 and 300 is held at 32.
    // Clamping happens before the cast, so a huge width cannot overflow the int.
    const double byWidth = std::trunc(width / 7);
    return static_cast<int>(std::clamp(byWidth, 6.0, 32.0));
}

double meterSpacing(double height) { return height < 5 ? 1.5 : 2; }

int meterLitCount(double fraction, int count) {
    if (!std::isfinite(fraction) || fraction <= 0 || count <= 0) return 0;
    // Rounds up, so any positive fraction lights at least one segment: 0.01 of 20 lights 1, and
    // 0.5 of 15 lights 8.
    const int lit = static_cast<int>(std::ceil(std::min(fraction, 1.0) * count));
    return std::clamp(lit, 1, count);
}

double meterSegmentWidth(double width, int count, double spacing) {
    if (count <= 0) return 1;
    // There is one gap fewer than segments: 100 wide with 10 segments and a spacing of 2 leaves
    // 82, or 8.2 each.
    return std::max(1.0, (width - spacing * (count - 1)) / count);
}

SegmentTone meterSegmentTone(int index, int count, int lit, std::optional<double> redline) {
    const bool on = index < lit;
    // A segment is judged by its left edge: with 10 segments and a redline of 0.8, index 8 is the
    // first red one, lit or not.
    if (redline && count > 0 && static_cast<double>(index) / count >= *redline)
        return on ? SegmentTone::RedLit : SegmentTone::RedUnlit;
    return on ? SegmentTone::Lit : SegmentTone::Unlit;
}

std::optional<double> meterPeakOffset(std::optional<double> peak, double fraction, double width) {
    if (!peak || !std::isfinite(*peak)) return std::nullopt;
    const double p = std::clamp(*peak, 0.0, 1.0);
    const double f = (std::isfinite(fraction) && fraction > 0) ? fraction : 0.0;
    // The marker shows only ahead of the fill; a peak equal to the current value is hidden.
    if (!(p > f)) return std::nullopt;
    // 0.75 is half of kPeakMarkWidth, which centres the marker on the peak. At width 100, a peak
    // of 0.5 starts at 49.25, and a peak of 1 is pulled back from 99.25 to 98.5 to stay inside.
    const double x = p * width - 0.75;
    return std::max(0.0, std::min(x, width - kPeakMarkWidth));
}

double safeFraction(double fraction) {
    // Tested before the clamp, which would let NaN through; infinity therefore gives 0, not 1.
    if (!std::isfinite(fraction)) return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

} // namespace kestrova::arcade
