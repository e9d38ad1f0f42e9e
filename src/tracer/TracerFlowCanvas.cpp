#include "tracer/TracerFlowCanvas.h"

#include "tracer/FlowTracer.h"
#include "ui/Theme.h"

#include <QDateTime>
#include <QPainter>
#include <QQuickWindow>

namespace kestrova::tracer {
namespace {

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

} // namespace

TracerFlowCanvas::TracerFlowCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setOpaquePainting(false);
    timer_.setInterval(canvas::kFrameIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { update(); });
    connect(this, &QQuickItem::visibleChanged, this, &TracerFlowCanvas::updateTimer);
    connect(&ui::Theme::instance(), &ui::Theme::changed, this, [this] {
        layersValid_ = false;
        update();
    });
    clock = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0 - kReferenceDate; };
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
    layersValid_ = false;
    update();
}

void TracerFlowCanvas::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    emit stillChanged();
    inputsChanged();
}

void TracerFlowCanvas::inputsChanged() {
    layersValid_ = false;
    updateTimer();
    update();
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
    watchedWindow_ = window();
    if (watchedWindow_)
        windowConnection_ = connect(watchedWindow_, &QWindow::visibleChanged, this, &TracerFlowCanvas::updateTimer);
}

void TracerFlowCanvas::updateTimer() {
    watchWindow();
    const bool wanted = isVisible() && window() && window()->isVisible() && !still_ && tracer_ &&
                        canvas::isAnimating(mode_, canvas::topApps(tracer_->apps(), mode_, tracer_->totals()));
    if (wanted == timer_.isActive()) return;
    if (wanted)
        timer_.start();
    else
        timer_.stop();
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
    ++paintCount_;
    const canvas::Frame f = frame();
    const canvas::Palette palette = kitPalette();
    if (!timer_.isActive()) {
        // A still picture is drawn once per change: nothing to keep.
        belowDots_ = aboveDots_ = QImage();
        layersValid_ = false;
        canvas::drawFlows(*painter, f, palette, size());
        emit painted();
        return;
    }
    // Ribbons, boxes and their texts are most of a frame's cost and change only with a tracer pass, so
    // frames between passes draw the dots alone between the two kept layers.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (!layersValid_ || belowDots_.size() != pixels || belowDots_.devicePixelRatio() != ratio) {
        const auto draw = [&](QImage& image, unsigned layers) {
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter p(&image);
            canvas::drawFlows(p, f, palette, size(), layers);
        };
        draw(belowDots_, canvas::kBelowDots);
        draw(aboveDots_, canvas::kAboveDots);
        layersValid_ = true;
    }
    painter->drawImage(QPointF(0, 0), belowDots_);
    canvas::drawFlows(*painter, f, palette, size(), canvas::kDots);
    painter->drawImage(QPointF(0, 0), aboveDots_);
    emit painted();
}

void TracerFlowCanvas::handleTap(QPointF point) {
    const canvas::Frame f = frame();
    const QList<TraceApp> shown = canvas::topApps(f.apps, f.mode, f.totals).mid(0, canvas::appsThatFit(height()));
    const canvas::Layout boxes = canvas::layout(traceModeResources(f.mode), int(shown.size()), size());
    std::optional<QString> hit;
    if (const auto index = canvas::hitApp(boxes, point)) hit = shown[*index].id;
    emit selectionRequested(canvas::selectionAfterTap(selectedID_, hit));
}

} // namespace kestrova::tracer
