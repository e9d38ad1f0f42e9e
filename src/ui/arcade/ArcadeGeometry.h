#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>

// Pure geometry and derivations of the arcade primitives: the views only draw what these return, so
// every rule can be tested without a scene graph.
namespace kestrova::arcade {

// Density steps as the kit numbers them (compact, cozy, comfortable); the kit's UIDensity matches.
inline constexpr int kDensityCompact = 0;
inline constexpr int kDensityCozy = 1;
inline constexpr int kDensityComfortable = 2;

// The cut actually applied: never more than half the shorter side, never negative.
double clampedCut(const QRectF& rect, double cut);

// Cut-corner outline: top-left and bottom-right corners chamfered at 45 degrees, the others square.
QPainterPath arcadeOutline(const QRectF& rect, double cut);

// Two L-shaped brackets on the corners the outline leaves square (top-right, bottom-left). The arm is
// at most a third of the shorter inset side; at 2 points or less nothing is drawn.
QPainterPath cornerBrackets(const QRectF& rect, double arm, double inset);

// SVG path data ("M x y L x y ... Z") for QML's PathSvg; an empty path gives an empty string.
QString svgPathData(const QPainterPath& path);

struct PanelStyle {
    double washOpacity;
    double outlineOpacity;
    double outlineWidth;
    double bracketArm;
    double bracketOpacity;
    double bracketWidth;
};
PanelStyle panelStyle(bool prominent);
inline constexpr double kPanelCut = 10;
// An explicit padding wins; otherwise 10, 14 or 18 by density (unknown steps read as comfortable).
double panelPadding(int density, std::optional<double> padding);

// Segmented meter.
int meterSegmentCount(double width, std::optional<int> segments);
double meterSpacing(double height);
int meterLitCount(double fraction, int count);
double meterSegmentWidth(double width, int count, double spacing);

enum class SegmentTone { Lit, Unlit, RedLit, RedUnlit };
SegmentTone meterSegmentTone(int index, int count, int lit, std::optional<double> redline);

// Left edge of the peak marker, or nothing when no marker shows.
std::optional<double> meterPeakOffset(std::optional<double> peak, double fraction, double width);
inline constexpr double kPeakMarkWidth = 1.5;

// A fraction that is not finite counts as 0, then clamped into 0...1 (what the meter animates on).
double safeFraction(double fraction);

} // namespace kestrova::arcade
