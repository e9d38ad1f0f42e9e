/*
 * Lays out and paints a canvas where curved ribbons join resource boxes on the left to app boxes
 * on the right, with dots travelling along them. A frame's apps are ranked, cut to what fits and
 * given boxes; ribbons are derived from those boxes and each app's share, and dots from the
 * ribbons and the clock. Painting, dot tracks and layout go through the same selection, so index i
 * in the shown apps and in the app boxes means the same app. Apart from a cache of symbol images,
 * nothing is kept between calls. Tracks do not depend on the clock, so they can be built once and
 * placed again for each tick.
 */
#include "tracer/FlowCanvasGeometry.h"

#include "core/Formatters.h"
#include "ui/arcade/ArcadeGeometry.h"
#include "ui/Icons.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrova::tracer::canvas {

// Returns top edges, with the first box at the margin and the last ending at the bottom margin.
// For three boxes of 50 in a height of 300 with margin 10, room is 230 and the tops are 10, 125
// and 240. A lone box is centred, which also avoids dividing by count - 1 = 0.
QList<double> spread(int count, double boxHeight, double height, double margin) {
    QList<double> tops;
    if (count < 1) return tops;
    const double room = height - 2 * margin - boxHeight;
    if (count == 1) return {margin + room / 2};
    tops.reserve(count);
    for (int i = 0; i < count; ++i) tops.append(margin + i * room / (count - 1));
    return tops;
}

// The width follows the canvas up to a cap: 500 wide gives 140 here and 170 for an app box, and
// the caps of 170 and 230 take over at about 607 and 677.
double resourceBoxWidth(double canvasWidth) { return std::min(0.28 * canvasWidth, 170.0); }
double appBoxWidth(double canvasWidth) { return std::min(0.34 * canvasWidth, 230.0); }

namespace {
// A box's strokes reach at most 0.75 past its edge; whole points keep the strips on whole pixels.
constexpr double kColumnPad = 2;
} // namespace

// The strip must enclose the boxes that layout() places, so it repeats the same margin and width
// and rounds its right edge outward.
QRectF resourceColumn(QSizeF size) {
    return QRectF(0, 0, std::ceil(kMargin + resourceBoxWidth(size.width()) + kColumnPad), size.height());
}

QRectF appColumn(QSizeF size) {
    // Rounding down moves the left edge outward, and the width is then taken from that edge so the
    // strip ends at the canvas edge. The clamps keep a very narrow canvas from giving a negative
    // position or width.
    const double left = std::max(0.0, std::floor(size.width() - kMargin - appBoxWidth(size.width()) - kColumnPad));
    return QRectF(left, 0, std::max(0.0, size.width() - left), size.height());
}

Layout layout(const QList<TraceResource>& resources, int shownApps, QSizeF size) {
    Layout out;
    // On a low canvas the resource boxes grow shorter rather than pile over each other.
    const double rh = resources.size() < 2 ? kResourceBoxHeight
                                           : std::clamp((size.height() - 2 * kMargin) / double(resources.size()) - 2,
                                                        kShortResourceBoxHeight, kResourceBoxHeight);
    // Boxes and spacing must use the same height. If 200 remains between the margins for four
    // resources, a box gets 200 / 4 - 2 = 48, provided that lies within the limits, and spread()
    // then leaves gaps of about 2.7.
    const QList<double> resourceTops = spread(int(resources.size()), rh, size.height(), kMargin);
    const double rw = resourceBoxWidth(size.width());
    for (qsizetype i = 0; i < resources.size(); ++i)
        out.resources.append({resources[i], QRectF(kMargin, resourceTops[i], rw, rh)});
    const double aw = appBoxWidth(size.width());
    const double ax = size.width() - kMargin - aw;
    // The order of these boxes is the order of the shown apps; drawing and hit testing rely on
    // that index.
    for (const double top : spread(shownApps, kAppBoxHeight, size.height(), kMargin))
        out.apps.append(QRectF(ax, top, aw, kAppBoxHeight));
    return out;
}

// Outside the all mode the first resource of the mode decides, so traceModeResources must give a
// non-empty list.
double rankScore(const TraceApp& app, TraceMode mode, const TraceTotals& totals) {
    if (mode == TraceMode::all) return app.totalShare(totals);
    return app.share(traceModeResources(mode).front(), totals);
}

// Sorts pairs of score and index, so the apps themselves are not moved about. The stable sort
// leaves apps with equal scores in their incoming order, which keeps ties from swapping places
// without cause.
QList<TraceApp> topApps(const QList<TraceApp>& apps, TraceMode mode, const TraceTotals& totals) {
    QList<QPair<double, qsizetype>> scored;
    scored.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i) scored.append({rankScore(apps[i], mode, totals), i});
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<TraceApp> shown;
    for (qsizetype i = 0; i < scored.size() && i < kMostApps; ++i) shown.append(apps[scored[i].second]);
    return shown;
}

// n boxes need n heights but n - 1 gaps, so one gap is added to the room before dividing. With 200
// of room and boxes of 46, 204 / 50 gives 4, which take up 196. The minimum of one holds even when
// no box fits.
int appsThatFit(double height) {
    constexpr double gap = 4;
    return std::max(1, int(std::floor((height - 2 * kMargin + gap) / (kAppBoxHeight + gap))));
}

int shownAppLimit(double height) { return std::min(kMostApps, appsThatFit(height)); }

// Memory mode has nothing to animate because appendTrack() gives memory no dots. In other modes
// one flowing app is enough.
bool isAnimating(TraceMode mode, const QList<TraceApp>& shown) {
    if (mode == TraceMode::memory) return false;
    return std::any_of(shown.begin(), shown.end(), [](const TraceApp& a) { return a.isFlowing(); });
}

// Cubic Bézier in Bernstein form: p = 0 gives the start at the resource box and p = 1 the end at
// the app box. Equal steps in p are not equal distances along the curve.
QPointF Ribbon::at(double p) const {
    const double q = 1 - p;
    return q * q * q * start + 3 * q * q * p * control1 + 3 * q * p * p * control2 + p * p * p * end;
}

// The square root keeps small shares visible: 0.01 gives 3.1, 0.25 gives 9.5 and a full share
// 17.5. Shares above 1 are capped.
double ribbonWidth(double share) { return std::sqrt(std::min(1.0, share)) * 16 + 1.5; }
// Opacity grows from 0.22 and stops at 0.57 once the share reaches one half; a share of 0.25 gives
// 0.395.
double ribbonOpacity(double share) { return std::min(1.0, 2 * share) * 0.35 + 0.22; }

std::optional<Ribbon> ribbon(double share, const QRectF& resourceBox, const QRectF& appBox) {
    // Written as a negated comparison so that a NaN share is turned away along with the small
    // ones.
    if (!(share > kSmallestShare)) return std::nullopt;
    Ribbon r;
    r.start = QPointF(resourceBox.right(), resourceBox.center().y());
    r.end = QPointF(appBox.left(), appBox.center().y());
    // Both controls sit halfway across at the height of their own end, so the curve leaves and
    // arrives horizontally. From (100, 50) to (300, 150) they are (200, 50) and (200, 150), and
    // the curve passes through (200, 100) at p = 0.5.
    const double midX = (r.start.x() + r.end.x()) / 2;
    r.control1 = QPointF(midX, r.start.y());
    r.control2 = QPointF(midX, r.end.y());
    r.width = ribbonWidth(share);
    r.opacity = ribbonOpacity(share);
    return r;
}

int dotCount(double intensity) {
    // Intensities are clamped to 0…1 upstream; a stray non-number still gets the two slowest dots.
    const double i = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
    // Gives 2 dots at rest and 7 at full intensity; 0.5 gives 2.5, which lround takes to 3, so 5
    // dots.
    return int(std::lround(i * 5)) + 2;
}

// Speed is in passes of the whole curve per unit of the clock, from 0.18 to 0.90, so a long ribbon
// and a short one of equal intensity take the same time per pass.
double dotSpeed(double intensity) {
    const double i = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
    return i * 0.72 + 0.18;
}

// The minimum of 1.6 applies to ribbons thinner than 5; the widest, 17.5, gets a radius of 5.6.
double dotRadius(double width) { return std::max(0.32 * width, 1.6); }

// Dots run from resource to app unless the outgoing rate is strictly larger. Equal rates, and CPU
// and memory, keep the forward direction.
bool dotsReversed(TraceResource resource, const TraceApp& app) {
    switch (resource) {
    case TraceResource::disk: return app.diskWriteRate() > app.diskReadRate();
    case TraceResource::network: return app.netOutRate() > app.netInRate();
    case TraceResource::cpu:
    case TraceResource::memory: break;
    }
    return false;
}

namespace {
// Passes along the curve since the reference date; a clock too large to use leaves the dots at rest.
double passesTravelled(double clock, double speed) { return std::isfinite(clock * speed) ? clock * speed : 0.0; }
// Spaces the dots evenly and wraps them into one pass. With four dots and 2.3 passes travelled,
// the last is at 0.75 + 2.3 = 3.05, so at 0.05, or 0.95 when reversed. Subtracting floor keeps the
// fraction non-negative for a negative clock too.
double dotParameter(int l, int count, double travelled, bool reversed) {
    const double x = double(l) / count + travelled;
    const double p = x - std::floor(x);
    return reversed ? 1 - p : p;
}
} // namespace

QList<double> dotParameters(int count, double clock, double speed, bool reversed) {
    QList<double> ps;
    if (count < 1) return ps;
    ps.reserve(count);
    const double travelled = passesTravelled(clock, speed);
    for (int l = 0; l < count; ++l) ps.append(dotParameter(l, count, travelled, reversed));
    return ps;
}

// The index returned refers to the shown apps, not to the frame's full list. Where enlarged boxes
// overlap, the earlier app gets the tap.
std::optional<int> hitApp(const Layout& layout, QPointF point) {
    for (qsizetype i = 0; i < layout.apps.size(); ++i)
        if (layout.apps[i].adjusted(-kTapSlop, -kTapSlop, kTapSlop, kTapSlop).contains(point)) return int(i);
    return std::nullopt;
}

// An empty string stands for no selection, so tapping the selected app again or the bare canvas
// clears it.
QString selectionAfterTap(const QString& selected, const std::optional<QString>& hit) {
    if (!hit || *hit == selected) return QString();
    return *hit;
}

QString appDetail(const TraceApp& app, TraceMode mode) {
    if (mode != TraceMode::all) return app.summary(traceModeResources(mode).front());
    QStringList parts{percentText(app.cpu()), core::formatMemoryBytes(app.memoryBytes())};
    if (const auto io = app.dominantIOSummary()) parts.append(*io);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QColor resourceTint(const Palette& palette, TraceResource resource) {
    switch (resource) {
    case TraceResource::cpu: return palette.cpu;
    case TraceResource::memory: return palette.memory;
    case TraceResource::disk: return palette.disk;
    case TraceResource::network: break;
    }
    return palette.network;
}

namespace {

// Scales the alpha the colour already has instead of replacing it: an alpha of 0.5 with opacity
// 0.5 becomes 0.25.
QColor withAlpha(QColor c, double opacity) {
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// Adds to each cell (a device-pixel column or row) the share of it that the span from..to covers.
void addCoverage(std::vector<double>& cells, double from, double to) {
    // The bounds clip spans that reach outside the cells. A span from 9.75 to 10.25 adds 0.25 to
    // cells 9 and 10; one from 10.25 to 10.75 adds 0.5 to cell 10.
    for (int cell = std::max(0, int(std::floor(from))); cell < to && cell < int(cells.size()); ++cell)
        cells[size_t(cell)] += std::max(0.0, std::min(to, cell + 1.0) - std::max(from, double(cell)));
}

// The general path for the grid, used when drawGrid() cannot work by pixel columns and rows. Lines
// start one spacing in, so none lies on the left or top edge; drawGrid() steps the same way to put
// its lines in the same places.
void strokeGrid(QPainter& painter, const QColor& color, QSizeF size) {
    QPainterPath grid;
    for (double x = kGridSpacing; x < size.width(); x += kGridSpacing) {
        grid.moveTo(x, 0);
        grid.lineTo(x, size.height());
    }
    for (double y = kGridSpacing; y < size.height(); y += kGridSpacing) {
        grid.moveTo(0, y);
        grid.lineTo(size.width(), y);
    }
    painter.strokePath(grid, QPen(color, kGridLineWidth));
}

// The grid is a few dozen hairlines across the whole canvas. Stroked as one path it costs milliseconds a
// paint, most of it the raster engine handing each fill of a hundred rows or more to its thread pool. Under a
// plain scale it is put together from copies of images instead: the share of each device-pixel column (and
// row) that the 0.5-wide strokes cover (their square caps reach past the canvas anyway); where two lines
// cross, their shares add up, as the stroke's overlapping outlines do. Rows without a horizontal line are
// copied from one strip a few rows high, and each row with one is made on its own.
void drawGrid(QPainter& painter, const Palette& palette, QSizeF size) {
    constexpr double half = kGridLineWidth / 2;
    const QColor color = withAlpha(palette.primary, kGridOpacity);
    const QTransform t = painter.deviceTransform();
    // Columns and rows stay straight only under translation and positive scaling. Rotation, shear
    // and mirroring go to the stroke, and the negated comparisons send a NaN scale there as well.
    if (t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0)) return strokeGrid(painter, color, size);
    const QRectF device = t.mapRect(QRectF(QPointF(0, 0), size));
    // The area is rounded outward to whole pixels, and left and top become the origin of the two
    // coverage arrays.
    const int left = int(std::floor(device.left())), top = int(std::floor(device.top()));
    const int width = int(std::ceil(device.right())) - left, height = int(std::ceil(device.bottom())) - top;
    if (width <= 0 || height <= 0) return;
    std::vector<double> columns(size_t(width), 0.0), rows(size_t(height), 0.0);
    for (double x = kGridSpacing; x < size.width(); x += kGridSpacing)
        addCoverage(columns, t.map(QPointF(x - half, 0)).x() - left, t.map(QPointF(x + half, 0)).x() - left);
    for (double y = kGridSpacing; y < size.height(); y += kGridSpacing)
        addCoverage(rows, t.map(QPointF(0, y - half)).y() - top, t.map(QPointF(0, y + half)).y() - top);
    const double alpha = color.alphaF();
    const auto pixel = [&](double covered) {
        // Coverage is capped at full after the column and row shares are added, so 0.5 and 0.75
        // count as 1. The premultiplied image format requires colour channels already scaled by
        // alpha.
        return qPremultiply(qRgba(color.red(), color.green(), color.blue(), qRound(255 * alpha * std::min(1.0, covered))));
    };
    const auto fillRow = [&](QImage& image, int y, double across) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = pixel(columns[size_t(x)] + across);
    };
    constexpr int stripRows = 16;
    QImage strip(width, std::min(stripRows, height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < strip.height(); ++y) fillRow(strip, y, 0);
    QImage crossing(width, 1, QImage::Format_ARGB32_Premultiplied);
    painter.save();
    painter.resetTransform();
    // Alternates between strip copies and single rows. For 40 rows with a line on row 20 alone, it
    // copies rows 0–15 and 16–19, makes row 20, then copies 21–36 and 37–39.
    for (int y = 0; y < height;) {
        if (rows[size_t(y)] > 0) {
            fillRow(crossing, 0, rows[size_t(y)]);
            painter.drawImage(QPoint(left, top + y), crossing);
            ++y;
            continue;
        }
        int run = 1;
        while (run < strip.height() && y + run < height && rows[size_t(y + run)] == 0) ++run;
        painter.drawImage(QPoint(left, top + y), strip, QRect(0, 0, width, run));
        y += run;
    }
    painter.restore();
}

QFont font(const Palette& palette, int size, bool semibold) {
    QFont f(palette.fontFamily);
    // Qt accepts only pixel sizes above zero, so a size of 0 or less becomes 1.
    f.setPixelSize(std::max(1, size));
    if (semibold) f.setWeight(QFont::DemiBold);
    return f;
}

void drawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& f, const QColor& color) {
    // Callers subtract fixed insets from a box's width, which can go below zero: a resource box 40
    // wide leaves 40 - 36 - 6 = -2 for text, and nothing is drawn.
    if (!(box.width() > 0) || !(box.height() > 0)) return;
    painter.setFont(f);
    painter.setPen(color);
    // The metrics come from the painter, so the font has to be set first or the text would be cut
    // to the width of another font.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width()));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

bool dimmed(const Frame& frame, const TraceApp& app) { return !frame.selectedID.isEmpty() && frame.selectedID != app.id; }

void drawRibbon(QPainter& painter, const TraceApp& app, TraceResource resource, const QRectF& resourceBox,
                const QRectF& appBox, const Frame& frame, const Palette& palette) {
    const std::optional<Ribbon> r = ribbon(app.share(resource, frame.totals), resourceBox, appBox);
    if (!r) return;
    QPainterPath path(r->start);
    path.cubicTo(r->control1, r->control2, r->end);
    QPen pen(withAlpha(resourceTint(palette, resource), r->opacity * (dimmed(frame, app) ? kDimmedFlow : 1.0)),
             r->width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(path, pen);
}

void appendTrack(QList<DotTrack>& out, const TraceApp& app, TraceResource resource, const QRectF& resourceBox,
                 const QRectF& appBox, const Frame& frame, const Palette& palette) {
    // Memory still gets a ribbon from drawRibbon(), but no dots; idle apps get none either.
    if (resource == TraceResource::memory || !app.isFlowing()) return;
    const std::optional<Ribbon> r = ribbon(app.share(resource, frame.totals), resourceBox, appBox);
    if (!r) return;
    const double intensity = app.flowIntensity(resource);
    out.append({*r, dotCount(intensity), dotSpeed(intensity), dotsReversed(resource, app), dotRadius(r->width),
                withAlpha(resourceTint(palette, resource), kDotOpacity * (dimmed(frame, app) ? kDimmedFlow : 1.0))});
}

struct Shown {
    QList<TraceApp> apps;
    Layout boxes;
};

Shown shownApps(const Frame& frame, QSizeF size) {
    Shown s;
    // topApps() limits the count by kMostApps and mid() by the height. Layout follows with the
    // resulting count, so the two lists in Shown have equal length.
    s.apps = topApps(frame.apps, frame.mode, frame.totals).mid(0, appsThatFit(size.height()));
    s.boxes = layout(traceModeResources(frame.mode), int(s.apps.size()), size);
    return s;
}

// Infinite sizes are refused as well as empty ones, since the grid loops run until they pass the
// width and height.
bool drawable(QSizeF size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// The four resource symbols, rendered once per colour and scale: parsing an SVG on every frame would
// cost more than the rest of the frame. Painting happens on the main thread only.
void drawSymbol(QPainter& painter, const QString& symbol, const QRectF& box, const QColor& color) {
    static QHash<QString, QImage> cache;
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The key has the width but not the height, which suffices while symbols are drawn in square
    // boxes, as the 18 by 18 one in drawResourceBox() is. The colour includes its alpha.
    const QString key = symbol + QLatin1Char('|') + QString::number(color.rgba()) + QLatin1Char('|') +
                        QString::number(box.width()) + QLatin1Char('|') + QString::number(scale);
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        QImage image(QSize(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. A symbol without an icon stays fully transparent
        // and is cached like the others, so it is not looked up again on each paint.
        image.fill(Qt::transparent);
        if (const auto drawing = ui::iconFor(symbol)) {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            ui::paintIcon(p, *drawing, QRectF(QPointF(0, 0), QSizeF(image.size())), color);
        }
        // Set after painting, so the icon is drawn in raw pixels and the finished image shown at
        // logical size: at scale 1.5 a box of 18 gets 27 pixels and still covers 18.
        image.setDevicePixelRatio(scale);
        if (cache.size() > 64) cache.clear(); // colours change with the theme only
        found = cache.insert(key, image);
    }
    painter.drawImage(box.topLeft(), *found);
}

void drawResourceBox(QPainter& painter, TraceResource resource, const QRectF& box, const Frame& frame,
                     const Palette& palette) {
    const QColor c = resourceTint(palette, resource);
    const QPainterPath outline = arcade::arcadeOutline(box, 9);
    painter.fillPath(outline, withAlpha(c, 0.14));
    painter.strokePath(outline, QPen(withAlpha(c, 0.5), 1));
    painter.strokePath(arcade::cornerBrackets(box, 9, 0), QPen(withAlpha(c, 0.75), 1.3));
    drawSymbol(painter, traceResourceSymbol(resource), QRectF(box.left() + 10, box.center().y() - 9, 18, 18), c);
    // The symbol spans 10 to 28 from the left edge, so text starts 8 after it and stops 6 before
    // the right edge.
    const double textLeft = box.left() + 36, textWidth = box.right() - textLeft - 6;
    // A short box has room for its title only.
    if (box.height() < kResourceBoxHeight - 12) {
        drawText(painter, QRectF(textLeft, box.center().y() - 9, textWidth, 18), traceResourceTitle(resource),
                 font(palette, palette.calloutSize, true), palette.primary);
        return;
    }
    drawText(painter, QRectF(textLeft, box.center().y() - 18, textWidth, 18), traceResourceTitle(resource),
             font(palette, palette.calloutSize, true), palette.primary);
    drawText(painter, QRectF(textLeft, box.center().y() + 2, textWidth, 16), totalsSummary(frame.totals, resource),
             font(palette, palette.caption2Size, false), palette.secondary);
}

void drawAppBox(QPainter& painter, const TraceApp& app, const QRectF& box, const Frame& frame,
                const Palette& palette) {
    painter.save();
    const bool selected = !frame.selectedID.isEmpty() && frame.selectedID == app.id;
    const bool flowing = app.isFlowing();
    double opacity = 1;
    if (!frame.selectedID.isEmpty() && !selected) opacity = kDimmedBox;
    // The lower limit wins when an app is both idle and unselected. A selected app that is idle is
    // still held to kIdleBoxCap.
    if (!flowing) opacity = std::min(opacity, kIdleBoxCap);
    // Applies on top of the alpha of each colour drawn below, text included, until restore().
    painter.setOpacity(opacity);

    const QPainterPath outline = arcade::arcadeOutline(box, 8);
    painter.fillPath(outline, withAlpha(palette.gray, selected ? 0.28 : 0.16));
    if (selected) {
        painter.strokePath(outline, QPen(palette.accent, 1.5));
        painter.strokePath(arcade::cornerBrackets(box, 9, 0), QPen(palette.accent, 1.5));
    } else {
        painter.strokePath(outline, QPen(withAlpha(palette.gray, 0.35), 1));
    }

    const QPointF dot(box.right() - 12, box.top() + 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(flowing ? palette.green : withAlpha(palette.gray, 0.6));
    painter.drawEllipse(dot, 3, 3);
    if (flowing) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(palette.green, 0.4), 1));
        painter.drawEllipse(dot, 5.5, 5.5);
    }

    // The name ends 20 before the right edge, clear of the status dot, whose ring reaches 18 in
    // from that edge with its stroke. The detail line sits lower and can run to 10 from the edge.
    drawText(painter, QRectF(box.left() + 10, box.top() + 6, box.width() - 30, 18), app.name,
             font(palette, palette.calloutSize, true), palette.primary);
    drawText(painter, QRectF(box.left() + 10, box.top() + 25, box.width() - 20, 16), appDetail(app, frame.mode),
             font(palette, palette.caption2Size, false), palette.secondary);
    painter.restore();
}

} // namespace

// Selects and lays out through shownApps(), as drawFlows() does, so with the same frame and size
// the dots follow the painted ribbons. A size that cannot be drawn gives no tracks.
QList<DotTrack> dotTracks(const Frame& frame, const Palette& palette, QSizeF size) {
    QList<DotTrack> out;
    if (!drawable(size)) return out;
    const Shown shown = shownApps(frame, size);
    for (const auto& [resource, box] : shown.boxes.resources)
        for (qsizetype i = 0; i < shown.apps.size(); ++i)
            appendTrack(out, shown.apps[i], resource, box, shown.boxes.apps[i], frame, palette);
    return out;
}

void placeDots(QList<Dot>& out, const QList<DotTrack>& tracks, double clock) {
    // The list is emptied first, so a caller can pass the same one on each tick without old dots
    // piling up.
    out.clear();
    for (const DotTrack& t : tracks) {
        const double travelled = passesTravelled(clock, t.speed);
        for (int l = 0; l < t.count; ++l) out.append({t.curve.at(dotParameter(l, t.count, travelled, t.reversed)), t.radius, t.color});
    }
}

QList<Dot> dots(const Frame& frame, const Palette& palette, QSizeF size) {
    QList<Dot> out;
    placeDots(out, dotTracks(frame, palette, size), frame.clock);
    return out;
}

double Ribbon::length() const {
    // Close enough for a figure a benchmark copies: the chords of 64 equal steps in the parameter.
    double total = 0;
    // Chords cut inside a bend, so a curved ribbon comes out slightly short, while a level one is
    // exact apart from rounding.
    QPointF last = start;
    for (int i = 1; i <= 64; ++i) {
        const QPointF next = at(i / 64.0);
        total += std::hypot(next.x() - last.x(), next.y() - last.y());
        last = next;
    }
    return total;
}

// The layers argument is a bit mask, and the order of the blocks is the stacking order from the
// grid up to the app boxes. Separate layers match a single call only if they are stacked in this
// order with the same frame and size.
void drawFlows(QPainter& painter, const Frame& frame, const Palette& palette, QSizeF size, unsigned layers) {
    if (!drawable(size)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const Shown shown = shownApps(frame, size);
    if (layers & kBelowDots) {
        drawGrid(painter, palette, size);
        for (const auto& [resource, box] : shown.boxes.resources)
            for (qsizetype i = 0; i < shown.apps.size(); ++i)
                drawRibbon(painter, shown.apps[i], resource, box, shown.boxes.apps[i], frame, palette);
    }
    // Every ribbon, then every dot: the dots ride above all ribbons, so a frame drawn in one go and one
    // put together from separate layers look the same.
    if (layers & kDots) {
        // Without this each dot would also be outlined with the painter's current pen.
        painter.setPen(Qt::NoPen);
        for (const Dot& d : dots(frame, palette, size)) {
            painter.setBrush(d.color);
            painter.drawEllipse(d.centre, d.radius, d.radius);
        }
    }
    // Boxes come after ribbons and dots because a ribbon's round cap reaches half its width past
    // the box edge, and the box is painted over it.
    if (layers & kResourceBoxes)
        for (const auto& [resource, box] : shown.boxes.resources) drawResourceBox(painter, resource, box, frame, palette);
    if (layers & kAppBoxes)
        for (qsizetype i = 0; i < shown.apps.size(); ++i)
            drawAppBox(painter, shown.apps[i], shown.boxes.apps[i], frame, palette);
    painter.restore();
}

} // namespace kestrova::tracer::canvas
