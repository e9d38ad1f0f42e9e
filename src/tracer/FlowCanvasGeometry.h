#pragma once

#include "tracer/TraceModel.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace kestrova::tracer::canvas {

// The diagram's constants (logical pixels, seconds, opacities).
inline constexpr double kMargin = 10;
inline constexpr double kResourceBoxHeight = 58;
inline constexpr double kShortResourceBoxHeight = 22;
inline constexpr double kAppBoxHeight = 48;
inline constexpr int kMostApps = 8;
inline constexpr double kSmallestShare = 0.004;
inline constexpr double kDotOpacity = 0.9;
inline constexpr double kGridSpacing = 26;
inline constexpr double kGridLineWidth = 0.5;
inline constexpr double kGridOpacity = 0.05;
inline constexpr double kDimmedFlow = 0.12;
inline constexpr double kDimmedBox = 0.35;
inline constexpr double kIdleBoxCap = 0.55;
inline constexpr double kTapSlop = 4;
// About 15 frames a second while dots move (at most 30 are allowed): enough for the eye to read the dots
// as a flow, and each frame costs the whole window's scene a walk in the software renderer.
inline constexpr int kFrameIntervalMs = 66;

// The top edges of `count` boxes spread over `height`: one box centred, else first at the top margin and
// last at the bottom one. Nothing is clamped, so a low canvas overlaps boxes.
QList<double> spread(int count, double boxHeight, double height, double margin);

double resourceBoxWidth(double canvasWidth);
double appBoxWidth(double canvasWidth);

// The resource and app boxes of one frame, in drawing (ranked) order.
struct Layout {
    QList<QPair<TraceResource, QRectF>> resources;
    QList<QRectF> apps;
};
Layout layout(const QList<TraceResource>& resources, int shownApps, QSizeF size);

// The ranking score of an app in a mode: its total share in the all-flows mode, else its share of the
// mode's one resource.
double rankScore(const TraceApp& app, TraceMode mode, const TraceTotals& totals);
// At most eight apps, highest score first, equal scores in the given order.
QList<TraceApp> topApps(const QList<TraceApp>& apps, TraceMode mode, const TraceTotals& totals);
// How many app boxes stack in a canvas this tall without overlapping (at least one): a short window
// shows the top apps only, the rest stay in the list below.
int appsThatFit(double height);
// The app boxes a canvas this tall shows at most: what fits, and never more than eight.
int shownAppLimit(double height);
// Dots can move: a mode other than memory and a flowing shown app.
bool isAnimating(TraceMode mode, const QList<TraceApp>& shown);

// One ribbon's cubic curve, width and opacity.
struct Ribbon {
    QPointF start, control1, control2, end;
    double width = 0;
    double opacity = 0;
    QPointF at(double p) const; // the Bézier point B(p)
    double length() const;      // along the curve
};
double ribbonWidth(double share);
double ribbonOpacity(double share);
// Nothing for a share of 0.004 or less (or not a number).
std::optional<Ribbon> ribbon(double share, const QRectF& resourceBox, const QRectF& appBox);

// The moving dots of one ribbon.
int dotCount(double intensity);
double dotSpeed(double intensity);
double dotRadius(double ribbonWidth);
// Dots run from the app to the resource when the app writes more than it reads (disk) or sends more
// than it receives (network).
bool dotsReversed(TraceResource resource, const TraceApp& app);
// The dots' parameters on the curve at `clock` seconds, evenly spaced in the parameter.
QList<double> dotParameters(int count, double clock, double speed, bool reversed);

// The index of the app box a tap hits (each grown by 4 on every side), tried in ranked order.
std::optional<int> hitApp(const Layout& layout, QPointF point);
// The selection after a tap on the app `hit` (none: a tap beside every app box).
QString selectionAfterTap(const QString& selected, const std::optional<QString>& hit);

// The second line of an app box.
QString appDetail(const TraceApp& app, TraceMode mode);

// Everything one frame is drawn from.
struct Frame {
    QList<TraceApp> apps; // the tracer's order
    TraceTotals totals;
    TraceMode mode = TraceMode::all;
    QString selectedID; // empty: no selection
    double clock = 0;   // seconds; 0 while motion is reduced
};

// The colours and text sizes a frame is painted with.
struct Palette {
    QColor cpu, memory, disk, network, green, gray, accent, primary, secondary;
    QString fontFamily;
    int calloutSize = 12;
    int caption2Size = 10;
};
QColor resourceTint(const Palette& palette, TraceResource resource);

// The layers of a frame, bottom to top: grid and ribbons, the moving dots, the boxes (the resource boxes
// on the left, the app boxes on the right). Only the dots move between two tracer passes, so the canvas
// keeps the others drawn.
enum Layer : unsigned {
    kBelowDots = 1,
    kDots = 2,
    kResourceBoxes = 4,
    kAppBoxes = 8,
    kAboveDots = kResourceBoxes | kAppBoxes,
    kAllLayers = kBelowDots | kDots | kAboveDots
};
// The strips of a canvas that hold its resource boxes and its app boxes, with room for their strokes.
QRectF resourceColumn(QSizeF size);
QRectF appColumn(QSizeF size);

// One moving dot as drawn: its centre, radius and colour (the dot's opacity and any dimming in the alpha).
struct Dot {
    QPointF centre;
    double radius = 0;
    QColor color;
    bool operator==(const Dot&) const = default;
};
// The dots of one ribbon between two passes: where they ride and how, everything but the clock.
struct DotTrack {
    Ribbon curve;
    int count = 0;
    double speed = 0; // full passes along the curve a second
    bool reversed = false;
    double radius = 0;
    QColor color;
};
// The ribbons that carry dots in a frame, in drawing order; the frame's clock is not read.
QList<DotTrack> dotTracks(const Frame& frame, const Palette& palette, QSizeF size);
// The dots of those tracks at `clock` seconds, into `out` (cleared first, its storage kept), evenly
// spaced in each curve's parameter.
void placeDots(QList<Dot>& out, const QList<DotTrack>& tracks, double clock);
// The dots of one frame in drawing order; what the kDots layer paints.
QList<Dot> dots(const Frame& frame, const Palette& palette, QSizeF size);

// Paints the given layers of one frame: grid, ribbons with their dots, resource boxes, app boxes. A size
// that is empty or not finite draws nothing.
void drawFlows(QPainter& painter, const Frame& frame, const Palette& palette, QSizeF size,
               unsigned layers = kAllLayers);

} // namespace kestrova::tracer::canvas
