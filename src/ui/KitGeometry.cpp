/*
 * Offers the geometry functions in types that QML can bind to. Width and height become a box at
 * the origin, variants become numbers or optionals, and the results are converted back: paths to
 * SVG path text, a missing arc to a map with a flag, a missing fraction to -1. The calculations
 * are left to the functions called, so these methods hold only the conversions.
 */
#include "ui/KitGeometry.h"

#include "ui/arcade/ArcadeGeometry.h"
#include "ui/arcade/ArcadeGeometryQml.h"
#include "ui/SparklineGeometry.h"
#include "ui/TacticalHUD.h"

namespace kestrova::ui {
namespace {

QRectF box(double w, double h) { return QRectF(0, 0, w, h); }

QList<double> numbers(const QVariantList& values) {
    QList<double> out;
    out.reserve(values.size());
    // A value that does not convert becomes 0 rather than being dropped, so the others keep their
    // positions.
    for (const QVariant& v : values) out.append(v.toDouble());
    return out;
}

} // namespace

QString KitGeometry::brackets(double w, double h, double arm, double inset) const {
    return arcade::svgPathData(hudBrackets(box(w, h), arm, inset));
}

QString KitGeometry::grid(double w, double h, double spacing) const {
    return arcade::svgPathData(hudGrid(box(w, h), spacing));
}

QVariantMap KitGeometry::dialArc(double w, double h, double fraction, double start, double sweep) const {
    // The `ui::` is needed, as the member of the same name hides the free function.
    const auto arc = ui::dialArc(box(w, h), fraction, start, sweep);
    // Without an arc the map still has all its keys, centred in the box with radius and sweep 0,
    // so a binding to any of them reads a defined value.
    if (!arc) return {{QStringLiteral("visible"), false}, {QStringLiteral("cx"), w / 2},
                      {QStringLiteral("cy"), h / 2}, {QStringLiteral("radius"), 0.0},
                      {QStringLiteral("start"), start}, {QStringLiteral("sweep"), 0.0}};
    return {{QStringLiteral("visible"), true}, {QStringLiteral("cx"), arc->cx}, {QStringLiteral("cy"), arc->cy},
            {QStringLiteral("radius"), arc->radius}, {QStringLiteral("start"), arc->start},
            {QStringLiteral("sweep"), arc->sweep}};
}

QString KitGeometry::dialTicks(double w, double h, double start, double sweep, int count, double longLength,
                               double shortLength) const {
    QPainterPath p;
    for (const QLineF& line : ui::dialTicks(box(w, h), start, sweep, count, longLength, shortLength)) {
        // Each tick starts its own subpath, so no line joins one to the next.
        p.moveTo(line.p1());
        p.lineTo(line.p2());
    }
    return arcade::svgPathData(p);
}

QString KitGeometry::dialMark(double w, double h, double fraction, double start, double sweep,
                              double depth) const {
    const QLineF line = ui::dialMark(box(w, h), fraction, start, sweep, depth);
    QPainterPath p;
    p.moveTo(line.p1());
    p.lineTo(line.p2());
    return arcade::svgPathData(p);
}

int KitGeometry::gaugeBand(double fraction, bool hasRedline) const {
    // Callers see the band as a bare number, so reordering the enumerators would change its
    // meaning for them.
    return static_cast<int>(ui::gaugeBand(fraction, hasRedline));
}

double KitGeometry::redZoneFraction(const QVariant& redline) const {
    // -1 stands for no red zone; callers must test for it before using the result as a position.
    return ui::redZoneFraction(arcade::optionalNumber(redline)).value_or(-1);
}

bool KitGeometry::gaugeShowsPeak(double safeValue, const QVariant& peak) const {
    return ui::gaugeShowsPeak(safeValue, arcade::optionalNumber(peak));
}

QString KitGeometry::gaugeAccessibleValue(double fraction) const { return ui::gaugeAccessibleValue(fraction); }

double KitGeometry::cellMeterWidth(double fraction, double width) const {
    return ui::cellMeterWidth(fraction, width);
}

double KitGeometry::safeFraction(double fraction) const { return arcade::safeFraction(fraction); }

QString KitGeometry::sparklineLine(const QVariantList& values, double w, double h, const QVariant& maxValue) const {
    return arcade::svgPathData(
        ui::sparklineLine(sparklinePoints(numbers(values), w, h, arcade::optionalNumber(maxValue))));
}

QString KitGeometry::sparklineArea(const QVariantList& values, double w, double h, const QVariant& maxValue) const {
    // Built from the same points as sparklineLine, so equal arguments make the fill's upper edge
    // follow the line. The height is passed again for the area itself.
    return arcade::svgPathData(
        ui::sparklineArea(sparklinePoints(numbers(values), w, h, arcade::optionalNumber(maxValue)), h));
}

bool KitGeometry::showsSparkline(const QVariant& history) const {
    if (!history.isValid() || history.isNull()) return false;
    // A line needs two points. Something that is not a list converts to an empty one and so shows
    // nothing.
    return history.value<QVariantList>().size() > 1;
}

} // namespace kestrova::ui
