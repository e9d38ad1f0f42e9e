#include "tracer/TracerFlowCanvas.h"

#include "tracer/FlowTracer.h"
#include "ui/Theme.h"

#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGTexture>
#include <cmath>

namespace kestrova::tracer {
namespace {

// What the moving dots are: their number and their curves' mean length, logged when they change.
const QLoggingCategory& dotsLog() {
    static const QLoggingCategory category("com.vond.Kestrova.tracer.dots", QtWarningMsg);
    return category;
}

// 1 January 2001, 00:00:00 UTC, in seconds since the Unix epoch.
constexpr double kReferenceDate = 978'307'200;

canvas::Palette kitPalette() {
    const ui::Theme& theme = ui::Theme::instance();
    canvas::Palette p;
    p.cpu = theme.blue();
    p.memory = theme.purple();
    p.disk = theme.orange();
    p.network = theme.green();
    p.green = theme.green();
    p.gray = theme.gray();
    p.accent = theme.accent();
    p.primary = theme.primary();
    p.secondary = theme.secondary();
    p.fontFamily = theme.fontFamily();
    p.calloutSize = theme.calloutSize();
    p.caption2Size = theme.caption2Size();
    return p;
}

// The dots' root node; it owns their textures, one per colour and size, so they go with the scene graph.
// It is a transform node (an identity one) because the software renderer places a node that changed on its
// own with the state it keeps for its nearest transform, clip or opacity parent: under a plain node a moved
// dot would lose the canvas's position and clip and be drawn in the window's corner.
class DotsNode : public QSGTransformNode {
public:
    ~DotsNode() override { qDeleteAll(textures); }
    QHash<quint64, QSGTexture*> textures;
};

} // namespace

// One column of boxes, painted above the moving dots. Each column is only as wide as its boxes, so a dot
// in the open middle of the canvas has nothing above it to draw again.
class FlowCanvasLayer : public QQuickPaintedItem {
public:
    FlowCanvasLayer(TracerFlowCanvas* canvas, canvas::Layer boxes) : QQuickPaintedItem(canvas), canvas_(canvas), boxes_(boxes) {
        setAntialiasing(true);
        setOpaquePainting(false);
    }
    void place(QSizeF canvasSize) {
        const QRectF column = boxes_ == canvas::kResourceBoxes ? canvas::resourceColumn(canvasSize) : canvas::appColumn(canvasSize);
        setPosition(column.topLeft());
        setSize(column.size());
    }
    void paint(QPainter* painter) override {
        painter->translate(-x(), -y());
        canvas::drawFlows(*painter, canvas_->frame(), canvas_->palette(), canvas_->size(), boxes_);
        canvas_->countFrame();
    }

private:
    TracerFlowCanvas* canvas_;
    canvas::Layer boxes_;
};

// The moving dots as image nodes in the canvas's own coordinates. A frame only moves them,
// so the renderer draws again just the small squares they leave and enter.
class FlowCanvasDots : public QQuickItem {
public:
    explicit FlowCanvasDots(TracerFlowCanvas* canvas) : QQuickItem(canvas), canvas_(canvas) {
        setFlag(ItemHasContents, true);
    }
    // A dot rides a curve that stays between the middles of its two boxes, so it can only leave the canvas
    // once the boxes leave the margins: only so low a canvas needs its dots clipped. A clip would otherwise
    // cost every dot region arithmetic on every frame.
    void fit(QSizeF canvasSize) {
        setSize(canvasSize);
        setClip(canvasSize.height() < 2 * canvas::kMargin + canvas::kResourceBoxHeight);
    }
    QList<canvas::Dot> placed;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        auto* root = static_cast<DotsNode*>(old);
        if (!root) root = new DotsNode;
        // Between two passes a frame only moves the dots along the tracks the last pass laid.
        if (canvas_->still())
            placed.clear();
        else
            canvas::placeDots(placed, canvas_->tracks(), canvas_->clock());
        const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        // Colours change with a selection or the theme, sizes with the shares: drop a grown set at once.
        QHash<quint64, QSGTexture*> dropped;
        if (root->textures.size() > 64) dropped.swap(root->textures);
        while (root->childCount() > placed.size()) {
            QSGNode* last = root->lastChild();
            root->removeChildNode(last);
            delete last;
        }
        QSGNode* child = root->firstChild();
        for (const canvas::Dot& d : placed) {
            // A node joins the tree only with its texture and place set: the software renderer reads both
            // as soon as it is added.
            const bool added = !child;
            QSGImageNode* node = added ? window()->createImageNode() : static_cast<QSGImageNode*>(child);
            if (added) {
                node->setOwnsTexture(false);
                node->setFiltering(QSGTexture::Nearest);
            } else {
                child = child->nextSibling();
            }
            const int side = int(std::ceil((2 * d.radius + 2) * ratio));
            // Colour, side and radius in eighths of a device pixel: a key built each frame for every dot.
            const quint64 key = quint64(d.color.rgba()) << 32 | quint64(side & 0xffff) << 16 |
                                quint64(std::lround(d.radius * ratio * 8) & 0xffff);
            QSGTexture*& texture = root->textures[key];
            if (!texture) texture = window()->createTextureFromImage(dotImage(d, side, ratio));
            if (node->texture() != texture) node->setTexture(texture);
            // Whole device pixels: the dot's image is drawn as it is, never resampled. The square the
            // node covers is widened to the snap grid and shows the matching window of the image, which
            // has a margin of one grid step around the dot.
            const int left = int(std::lround(d.centre.x() * ratio - side / 2.0));
            const int top = int(std::lround(d.centre.y() * ratio - side / 2.0));
            const int x0 = snapDown(left), y0 = snapDown(top);
            const int x1 = snapUp(left + side), y1 = snapUp(top + side);
            const QRectF rect(x0 / ratio, y0 / ratio, (x1 - x0) / ratio, (y1 - y0) / ratio);
            const QRectF source(kDotSnap + x0 - left, kDotSnap + y0 - top, x1 - x0, y1 - y0);
            if (node->sourceRect() != source) node->setSourceRect(source);
            if (node->rect() != rect) node->setRect(rect);
            if (added) root->appendChildNode(node);
        }
        qDeleteAll(dropped);
        canvas_->countFrame();
        return root;
    }

private:
    // Each dot's square is widened to whole steps of this many device pixels. The renderer draws again the
    // union of the squares that moved, and it goes over that region once for every node of the window:
    // squares that share their edges add up to a few bands, where loose ones cut it into hundreds of
    // slivers a pixel high.
    static constexpr int kDotSnap = 8;
    static int snapDown(int v) { return v >= 0 ? v / kDotSnap * kDotSnap : -((-v + kDotSnap - 1) / kDotSnap) * kDotSnap; }
    static int snapUp(int v) { return -snapDown(-v); }

    static QImage dotImage(const canvas::Dot& d, int side, qreal ratio) {
        QImage image(side + 2 * kDotSnap, side + 2 * kDotSnap, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(d.color);
        p.drawEllipse(QPointF(kDotSnap + side / 2.0, kDotSnap + side / 2.0), d.radius * ratio, d.radius * ratio);
        return image;
    }

    TracerFlowCanvas* canvas_;
};

TracerFlowCanvas::TracerFlowCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(false);
    dots_ = new FlowCanvasDots(this);
    resourceBoxes_ = new FlowCanvasLayer(this, canvas::kResourceBoxes);
    appBoxes_ = new FlowCanvasLayer(this, canvas::kAppBoxes);
    dots_->setVisible(false);
    resourceBoxes_->setVisible(false);
    appBoxes_->setVisible(false);
    timer_.setInterval(canvas::kFrameIntervalMs);
    connect(&timer_, &QTimer::timeout, dots_, [this] { dots_->update(); });
    connect(this, &QQuickItem::visibleChanged, this, &TracerFlowCanvas::updateTimer);
    connect(&ui::Theme::instance(), &ui::Theme::changed, this, &TracerFlowCanvas::redrawAll);
    clock = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0 - kReferenceDate; };
}

void TracerFlowCanvas::redrawAll() {
    tracksValid_ = false;
    update();
    resourceBoxes_->update();
    appBoxes_->update();
    dots_->update();
}

void TracerFlowCanvas::countFrame() {
    ++frameCount_;
    emit framed();
}

const QList<canvas::DotTrack>& TracerFlowCanvas::tracks() {
    if (tracksValid_) return tracks_;
    tracks_ = canvas::dotTracks(frame(), palette(), size());
    tracksValid_ = true;
    int count = 0;
    double length = 0;
    for (const canvas::DotTrack& t : tracks_) {
        count += t.count;
        length += t.count * t.curve.length();
    }
    if (count != loggedDots_) {
        loggedDots_ = count;
        qCDebug(dotsLog).nospace() << "dots " << count << " curve " << qRound(count ? length / count : 0);
    }
    return tracks_;
}

QList<canvas::Dot> TracerFlowCanvas::shownDots() const {
    return dots_->isVisible() ? dots_->placed : QList<canvas::Dot>();
}

canvas::Palette TracerFlowCanvas::palette() const { return kitPalette(); }

void TracerFlowCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    dots_->fit(newGeometry.size());
    resourceBoxes_->place(newGeometry.size());
    appBoxes_->place(newGeometry.size());
    if (newGeometry.size() != oldGeometry.size()) redrawAll();
    if (canvas::shownAppLimit(newGeometry.height()) != canvas::shownAppLimit(oldGeometry.height()))
        emit appLimitChanged();
}

void TracerFlowCanvas::setTracer(FlowTracer* tracer) {
    if (tracer_ == tracer) return;
    disconnect(appsConnection_);
    tracer_ = tracer;
    if (tracer_) appsConnection_ = connect(tracer_, &FlowTracer::appsChanged, this, &TracerFlowCanvas::inputsChanged);
    emit tracerChanged();
    inputsChanged();
}

void TracerFlowCanvas::setMode(const QString& raw) {
    const TraceMode mode = traceModeFromRawValue(raw).value_or(TraceMode::all);
    if (mode == mode_) return;
    mode_ = mode;
    emit modeChanged();
    inputsChanged();
}

void TracerFlowCanvas::setSelectedID(const QString& id) {
    if (id == selectedID_) return;
    selectedID_ = id;
    emit selectedIDChanged();
    redrawAll();
}

void TracerFlowCanvas::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    emit stillChanged();
    inputsChanged();
}

void TracerFlowCanvas::inputsChanged() {
    updateTimer();
    redrawAll();
}

void TracerFlowCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) updateTimer();
}

// A hidden window draws nothing, so its canvas needs no frames either. The window is looked at on every
// check: an item given its parent when constructed gets no scene change of its own.
void TracerFlowCanvas::watchWindow() {
    if (watchedWindow_ == window()) return;
    disconnect(windowConnection_);
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    if (watchedWindow_) {
        windowConnection_ = connect(watchedWindow_, &QWindow::visibilityChanged, this, &TracerFlowCanvas::updateTimer);
        watchedWindow_->installEventFilter(this);
    }
}

// A window that is minimised, unmapped or fully covered is told so by an expose event: no frames then.
bool TracerFlowCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(this, &TracerFlowCanvas::updateTimer, Qt::QueuedConnection);
    return QQuickPaintedItem::eventFilter(watched, event);
}

void TracerFlowCanvas::updateTimer() {
    watchWindow();
    const bool wanted = isVisible() && window() && window()->isVisible() && window()->isExposed() &&
                        window()->visibility() != QWindow::Minimized && !still_ && tracer_ &&
                        canvas::isAnimating(mode_, canvas::topApps(tracer_->apps(), mode_, tracer_->totals()));
    if (wanted == timer_.isActive()) return;
    if (wanted)
        timer_.start();
    else
        timer_.stop();
    // Moving dots live in layers of their own; still ones are part of the one painted picture.
    dots_->setVisible(wanted);
    resourceBoxes_->setVisible(wanted);
    appBoxes_->setVisible(wanted);
    redrawAll();
    emit animatingChanged();
}

canvas::Frame TracerFlowCanvas::frame() const {
    canvas::Frame f;
    if (tracer_) {
        f.apps = tracer_->apps();
        f.totals = tracer_->totals();
    }
    f.mode = mode_;
    f.selectedID = selectedID_;
    f.clock = still_ ? 0 : clock();
    return f;
}

void TracerFlowCanvas::paint(QPainter* painter) {
    // While the dots move this is the layer beneath them; otherwise the whole picture, still dots included.
    canvas::drawFlows(*painter, frame(), palette(), size(), timer_.isActive() ? canvas::kBelowDots : canvas::kAllLayers);
    countFrame();
}

void TracerFlowCanvas::handleTap(QPointF point) {
    const canvas::Frame f = frame();
    const QList<TraceApp> shown = canvas::topApps(f.apps, f.mode, f.totals).mid(0, appLimit());
    const canvas::Layout boxes = canvas::layout(traceModeResources(f.mode), int(shown.size()), size());
    std::optional<QString> hit;
    if (const auto index = canvas::hitApp(boxes, point)) hit = shown[*index].id;
    emit selectionRequested(canvas::selectionAfterTap(selectedID_, hit));
}

} // namespace kestrova::tracer
