#pragma once

#include "ui/PaintedDecoration.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// The card look drawn once into an image: the cut-corner fill with its soft shadow (part Under) or the
// faint outline with the corner brackets (part Over). The item reaches `margin` points past the card
// on every side so the shadow has room; the card is the rectangle inside that margin.
//
// A vector shape is repainted whole whenever anything inside it changes, so a card drawn from shapes
// turned every small animated value into a full-card redraw under the software renderer; an image is
// only copied where something changed.
class CardSurface : public kestrova::ui::PaintedDecoration { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Part part READ part WRITE setPart NOTIFY lookChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY lookChanged)
    Q_PROPERTY(qreal cut READ cut WRITE setCut NOTIFY lookChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY lookChanged)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY lookChanged)
    Q_PROPERTY(qreal outlineWidth READ outlineWidth WRITE setOutlineWidth NOTIFY lookChanged)
    Q_PROPERTY(QColor bracketColor READ bracketColor WRITE setBracketColor NOTIFY lookChanged)
    Q_PROPERTY(qreal bracketWidth READ bracketWidth WRITE setBracketWidth NOTIFY lookChanged)
    Q_PROPERTY(qreal bracketArm READ bracketArm WRITE setBracketArm NOTIFY lookChanged)
public:
    enum Part { Under, Over };
    Q_ENUM(Part)

    explicit CardSurface(QQuickItem* parent = nullptr);

    Part part() const { return part_; }
    void setPart(Part part) { set(part_, part); }
    qreal margin() const { return margin_; }
    void setMargin(qreal margin) { set(margin_, margin); }
    qreal cut() const { return cut_; }
    void setCut(qreal cut) { set(cut_, cut); }
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { set(fillColor_, color); }
    QColor outlineColor() const { return outlineColor_; }
    void setOutlineColor(const QColor& color) { set(outlineColor_, color); }
    qreal outlineWidth() const { return outlineWidth_; }
    void setOutlineWidth(qreal width) { set(outlineWidth_, width); }
    QColor bracketColor() const { return bracketColor_; }
    void setBracketColor(const QColor& color) { set(bracketColor_, color); }
    qreal bracketWidth() const { return bracketWidth_; }
    void setBracketWidth(qreal width) { set(bracketWidth_, width); }
    qreal bracketArm() const { return bracketArm_; }
    void setBracketArm(qreal arm) { set(bracketArm_, arm); }

    void paint(QPainter* painter) override;


private:
    Part part_ = Under;
    qreal margin_ = 4;
    qreal cut_ = 10;
    QColor fillColor_ = Qt::white;
    QColor outlineColor_ = Qt::transparent;
    qreal outlineWidth_ = 1;
    QColor bracketColor_ = Qt::transparent;
    qreal bracketWidth_ = 1.2;
    qreal bracketArm_ = 11;
};

} // namespace kestrova::ui
