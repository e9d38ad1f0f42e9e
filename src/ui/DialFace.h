#pragma once

#include "ui/PaintedDecoration.h"

#include <QColor>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// The still part of a dial gauge drawn once into an image: the 270-degree track, the red zone from the
// redline to the end, and the ticks standing inside the ring. The moving parts (value arc, needle, peak
// mark) stay shapes above it, so a value animating redraws only them: the face is copied, not stroked
// again, on each frame.
class DialFace : public kestrova::ui::PaintedDecoration { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal ring READ ring WRITE setRing NOTIFY lookChanged)
    Q_PROPERTY(QVariant redline READ redline WRITE setRedline NOTIFY lookChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY lookChanged)
    Q_PROPERTY(QColor zoneColor READ zoneColor WRITE setZoneColor NOTIFY lookChanged)
    Q_PROPERTY(QColor tickColor READ tickColor WRITE setTickColor NOTIFY lookChanged)
public:
    explicit DialFace(QQuickItem* parent = nullptr);

    qreal ring() const { return ring_; }
    void setRing(qreal ring) { set(ring_, ring); }
    QVariant redline() const { return redline_; }
    void setRedline(const QVariant& redline) { set(redline_, redline); }
    QColor trackColor() const { return trackColor_; }
    void setTrackColor(const QColor& color) { set(trackColor_, color); }
    QColor zoneColor() const { return zoneColor_; }
    void setZoneColor(const QColor& color) { set(zoneColor_, color); }
    QColor tickColor() const { return tickColor_; }
    void setTickColor(const QColor& color) { set(tickColor_, color); }

    void paint(QPainter* painter) override;


private:
    qreal ring_ = 5;
    QVariant redline_;
    QColor trackColor_ = Qt::lightGray;
    QColor zoneColor_ = Qt::red;
    QColor tickColor_ = Qt::gray;
};

} // namespace kestrova::ui
