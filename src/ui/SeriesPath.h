#pragma once

#include <QList>
#include <QPointF>
#include <QString>

namespace kestrova::ui {

// How consecutive samples of a series are joined.
enum class SeriesCurve {
    straight,            // straight segments
    horizontalTangents,  // a cubic per segment with both control points at the horizontal midpoint, so the
                         // curve is flat at every sample and never overshoots
};

// The one path builder of the kit's charts: lines, areas and dots of a series, as the SVG path text that
// Qt Quick Shapes' PathSvg draws. Several runs may be appended as subpaths of one path.
class SeriesPath {
public:
    struct Element {
        enum Kind { move, line, cubic, close } kind;
        QPointF to;
        QPointF c1{};
        QPointF c2{};
        bool operator==(const Element&) const = default;
    };

    // The open curve through the points.
    static SeriesPath line(const QList<QPointF>& points, SeriesCurve curve);
    // The curve, then down to the baseline under the last point, across under the first, closed.
    static SeriesPath area(const QList<QPointF>& points, double baselineY, SeriesCurve curve);
    // A closed circle of the given radius (a dot for a run of one sample).
    static SeriesPath circle(QPointF centre, double radius);
    // A horizontal line across [x0, x1] at y.
    static SeriesPath horizontal(double y, double x0, double x1);

    // Sample positions spread evenly across [minX, minX + width], the first on the left edge and the last
    // on the right; a single sample sits on the left edge.
    static double sampleX(qsizetype index, qsizetype count, double minX, double width);

    void append(const SeriesPath& other) { elements_.append(other.elements_); }
    bool isEmpty() const { return elements_.isEmpty(); }
    const QList<Element>& elements() const { return elements_; }
    QString svg() const;

private:
    void curveThrough(const QList<QPointF>& points, SeriesCurve curve);
    QList<Element> elements_;
};

} // namespace kestrova::ui
