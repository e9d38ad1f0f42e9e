/*
 * Builds a series as a list of move, line, cubic and close elements and writes that list out as
 * SVG path text. The factories each fill a fresh path, with line() and area() sharing
 * curveThrough() for the joined samples. svg() then walks the elements in order, so paths joined
 * by append() come out as successive subpaths.
 */
#include "ui/SeriesPath.h"

#include <charconv>
#include <string>

namespace kestrova::ui {

void SeriesPath::curveThrough(const QList<QPointF>& points, SeriesCurve curve) {
    if (points.isEmpty()) return;
    elements_.append({Element::move, points.first()});
    // A single point leaves a lone move that joins nothing; circle() gives such a run a shape of
    // its own.
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        if (curve == SeriesCurve::straight) {
            elements_.append({Element::line, b});
        } else {
            // From (0, 0) to (10, 4) the control points are (5, 0) and (5, 4), so the curve leaves
            // and arrives level.
            const double mid = (a.x() + b.x()) / 2;
            elements_.append({Element::cubic, b, QPointF(mid, a.y()), QPointF(mid, b.y())});
        }
    }
}

SeriesPath SeriesPath::line(const QList<QPointF>& points, SeriesCurve curve) {
    SeriesPath p;
    p.curveThrough(points, curve);
    return p;
}

SeriesPath SeriesPath::area(const QList<QPointF>& points, double baselineY, SeriesCurve curve) {
    SeriesPath p;
    // first() and last() below need at least one point.
    if (points.isEmpty()) return p;
    p.curveThrough(points, curve);
    p.elements_.append({Element::line, QPointF(points.last().x(), baselineY)});
    p.elements_.append({Element::line, QPointF(points.first().x(), baselineY)});
    // svg() writes a close as a bare Z, so this point is kept in the element but not printed.
    p.elements_.append({Element::close, points.first()});
    return p;
}

SeriesPath SeriesPath::circle(QPointF centre, double radius) {
    // Four quarter arcs as cubics (the usual 0.5523 approximation).
    constexpr double k = 0.5522847498;
    // The control points lie d along the tangent from each arc's ends: a radius of 10 gives about
    // 5.52.
    const double r = radius, cx = centre.x(), cy = centre.y(), d = k * r;
    SeriesPath p;
    p.elements_.append({Element::move, QPointF(cx + r, cy)});
    p.elements_.append({Element::cubic, QPointF(cx, cy + r), QPointF(cx + r, cy + d), QPointF(cx + d, cy + r)});
    p.elements_.append({Element::cubic, QPointF(cx - r, cy), QPointF(cx - d, cy + r), QPointF(cx - r, cy + d)});
    p.elements_.append({Element::cubic, QPointF(cx, cy - r), QPointF(cx - r, cy - d), QPointF(cx - d, cy - r)});
    p.elements_.append({Element::cubic, QPointF(cx + r, cy), QPointF(cx + d, cy - r), QPointF(cx + r, cy - d)});
    p.elements_.append({Element::close, QPointF(cx + r, cy)});
    return p;
}

SeriesPath SeriesPath::horizontal(double y, double x0, double x1) {
    SeriesPath p;
    p.elements_.append({Element::move, QPointF(x0, y)});
    p.elements_.append({Element::line, QPointF(x1, y)});
    return p;
}

double SeriesPath::sampleX(qsizetype index, qsizetype count, double minX, double width) {
    // Avoids a division by zero for one sample. Otherwise there are count - 1 gaps: 5 samples over
    // a width of 100 stand 25 apart.
    if (count < 2) return minX;
    return minX + static_cast<double>(index) * width / static_cast<double>(count - 1);
}

QString SeriesPath::svg() const {
    // Built as bytes and turned into text once: a chart rebuilds three paths of some 700 numbers each on
    // every pass, and formatting each number into its own string was most of that work.
    std::string out;
    // A cubic of six numbers like 123.45 takes 44 bytes with its letter and spaces; longer text
    // merely makes the string grow.
    out.reserve(elements_.size() * 48);
    // std::to_chars ignores the locale, so the decimal separator is a point, as SVG path text
    // requires.
    const auto num = [&out](double v) {
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
        if (error == std::errc()) out.append(buffer, end);
        else out += "0.00"; // past 10^60 points: no chart is drawn there
    };
    const auto pt = [&](QPointF p) {
        num(p.x());
        out += ' ';
        num(p.y());
    };
    for (const auto& e : elements_) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
        case Element::move: out += "M "; pt(e.to); break;
        case Element::line: out += "L "; pt(e.to); break;
        case Element::cubic:
            out += "C ";
            pt(e.c1);
            out += ' ';
            pt(e.c2);
            out += ' ';
            pt(e.to);
            break;
        case Element::close: out += 'Z'; break;
        }
    }
    // The text holds ASCII characters alone, so Latin-1 converts it unchanged.
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace kestrova::ui
