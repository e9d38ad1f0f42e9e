#pragma once

#include "tracer/FlowCanvasGeometry.h"
#include "tracer/FlowTracer.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kestrova::tracer {


class FlowCanvasLayer;
class FlowCanvasDots;

// The flow diagram: resource boxes on the left, the busiest applications on the right, ribbons and moving
// dots between them. It draws only what the tracer last published. Frames come only while a dot can move:
// never in the Memory mode, while nothing shown flows, or while motion is reduced; otherwise it repaints
// only when an input changes. While the dots move the picture is layered: this item paints the grid and
// the ribbons, a child above it holds the dots as scene-graph nodes (which stay inside the canvas), and two
// children above that paint the boxes, each in the column of its own boxes; a frame then moves the dots
// alone, so only the few pixels they cover are drawn again.
class TracerFlowCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::tracer::FlowTracer* tracer READ tracer WRITE setTracer NOTIFY tracerChanged)
    // The mode's raw value ("All Flows", "CPU", …); anything else reads as "All Flows".
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // The selected application's id; empty for none.
    Q_PROPERTY(QString selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    // How many app boxes the canvas shows at most at its present height; the footnote names it.
    Q_PROPERTY(int appLimit READ appLimit NOTIFY appLimitChanged)
    // Frames given: each paint of a layer and each move of the dots.
    Q_PROPERTY(int frameCount READ frameCount NOTIFY framed)
public:
    explicit TracerFlowCanvas(QQuickItem* parent = nullptr);

    FlowTracer* tracer() const { return tracer_; }
    void setTracer(FlowTracer* tracer);
    QString mode() const { return traceModeRawValue(mode_); }
    void setMode(const QString& raw);
    QString selectedID() const { return selectedID_; }
    void setSelectedID(const QString& id);
    bool still() const { return still_; }
    void setStill(bool still);
    bool animating() const { return timer_.isActive(); }
    int frameCount() const { return frameCount_; }
    int appLimit() const { return canvas::shownAppLimit(height()); }

    // A tap at `point` in the canvas: selects the app box it hits, or clears the selection. The new
    // selection is offered through selectionRequested; the owner writes it back.
    Q_INVOKABLE void handleTap(QPointF point);

    canvas::Frame frame() const;
    canvas::Palette palette() const;
    void paint(QPainter* painter) override;
    // The dots as last placed; empty while they stand in the painted picture.
    QList<canvas::Dot> shownDots() const;
    // The ribbons that carry moving dots, laid out once after each change of an input.
    const QList<canvas::DotTrack>& tracks();

    // Seconds since 1 January 2001 UTC; tests set their own.
    std::function<double()> clock;

signals:
    void tracerChanged();
    void modeChanged();
    void selectedIDChanged();
    void stillChanged();
    void animatingChanged();
    void framed();
    void appLimitChanged();
    void selectionRequested(const QString& id);

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FlowCanvasLayer;
    friend class FlowCanvasDots;
    void inputsChanged();
    void redrawAll();
    void countFrame();
    void updateTimer();
    void watchWindow();

    QPointer<FlowTracer> tracer_;
    QMetaObject::Connection appsConnection_;
    QMetaObject::Connection windowConnection_;
    QPointer<QQuickWindow> watchedWindow_;
    TraceMode mode_ = TraceMode::all;
    QString selectedID_;
    bool still_ = false;
    QTimer timer_;
    int frameCount_ = 0;
    QList<canvas::DotTrack> tracks_;
    bool tracksValid_ = false;
    int loggedDots_ = -1;
    FlowCanvasDots* dots_ = nullptr;
    FlowCanvasLayer* resourceBoxes_ = nullptr;
    FlowCanvasLayer* appBoxes_ = nullptr;
};

} // namespace kestrova::tracer
