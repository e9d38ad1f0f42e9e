#pragma once

#include "ui/PaintedDecoration.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// The arcade panel's frame drawn once into an image. Behind the content (`front` false): the tint's wash
// fading across the panel over the base fill, both cut at the corners. In front of it (`front` true): the
// cut-corner outline and the two corner brackets; that face stands `bleed` points out on every side, so
// the half of a stroke that lies outside the panel is kept.
//
// As vector shapes, the frame spans the whole panel: under the software renderer every frame that
// changes anything inside the panel stroked and filled it again and sent the whole panel to the screen.
class ArcadePanelFace : public kestrova::ui::PaintedDecoration { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool front READ front WRITE setFront NOTIFY lookChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY lookChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY lookChanged)
    Q_PROPERTY(bool prominent READ prominent WRITE setProminent NOTIFY lookChanged)
    Q_PROPERTY(qreal bleed READ bleed CONSTANT)
public:
    explicit ArcadePanelFace(QQuickItem* parent = nullptr);

    bool front() const { return front_; }
    void setFront(bool front) { set(front_, front); }
    QColor tint() const { return tint_; }
    void setTint(const QColor& color) { set(tint_, color); }
    QColor fill() const { return fill_; }
    void setFill(const QColor& color) { set(fill_, color); }
    bool prominent() const { return prominent_; }
    void setProminent(bool prominent) { set(prominent_, prominent); }
    // How far the front face reaches past the panel: the widest stroke's outer half and its smoothing.
    static constexpr qreal kBleed = 2;
    qreal bleed() const { return kBleed; }

    void paint(QPainter* painter) override;

private:
    bool front_ = false;
    QColor tint_ = Qt::cyan;
    QColor fill_ = Qt::transparent;
    bool prominent_ = false;
};

} // namespace kestrova::ui
