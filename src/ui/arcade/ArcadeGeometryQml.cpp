/*
 * Adapts the plain geometry functions to types QML can pass and receive. Optional arguments arrive
 * as variants and become std::optional, paths leave as SVG text, and enum or absent results leave
 * as plain numbers. The rules themselves stay in the functions it forwards to.
 */
#include "ui/arcade/ArcadeGeometryQml.h"

#include "ui/arcade/ArcadeGeometry.h"

#include <cmath>

namespace kestrova::arcade {

std::optional<double> optionalNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    // Numeric text such as "12" converts as well. NaN and infinity also count as present, so what
    // receives the result has to deal with them.
    const double d = value.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString ArcadeGeometryQml::outline(double width, double height, double cut) const {
    return svgPathData(arcadeOutline(QRectF(0, 0, width, height), cut));
}

QString ArcadeGeometryQml::brackets(double width, double height, double arm, double inset) const {
    return svgPathData(cornerBrackets(QRectF(0, 0, width, height), arm, inset));
}

double ArcadeGeometryQml::panelPadding(int density, const QVariant& padding) const {
    // The namespace is needed: the bare name would find this member instead of the free function.
    return arcade::panelPadding(density, optionalNumber(padding));
}

int ArcadeGeometryQml::segmentCount(double width, const QVariant& segments) const {
    const auto n = optionalNumber(segments);
    // Converting NaN or infinity to int is undefined, so those fall back to the count derived from
    // the width; 4.7 becomes 4.
    return meterSegmentCount(width, n && std::isfinite(*n) ? std::optional<int>(int(*n)) : std::nullopt);
}

double ArcadeGeometryQml::spacing(double height) const { return meterSpacing(height); }

int ArcadeGeometryQml::litCount(double fraction, int count) const { return meterLitCount(fraction, count); }

double ArcadeGeometryQml::segmentWidth(double width, int count, double spacing) const {
    return meterSegmentWidth(width, count, spacing);
}

int ArcadeGeometryQml::segmentTone(int index, int count, int lit, const QVariant& redline) const {
    // The number is the enumerator's position, so reordering SegmentTone changes what QML
    // receives.
    return static_cast<int>(meterSegmentTone(index, count, lit, optionalNumber(redline)));
}

double ArcadeGeometryQml::peakOffset(const QVariant& peak, double fraction, double width) const {
    // A real offset is at least 0, so -1 cannot be mistaken for one.
    return meterPeakOffset(optionalNumber(peak), fraction, width).value_or(-1);
}

double ArcadeGeometryQml::safeFraction(double fraction) const { return arcade::safeFraction(fraction); }

} // namespace kestrova::arcade
