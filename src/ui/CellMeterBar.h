#pragma once

#include "ui/PaintedDecoration.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// A table cell's meter bar as one image: the cut-corner bar, as wide as the fraction's share of the item,
// drawn again only when its width or colour changes. A process table holds two in every row, and a pass
// that moves a figure by less than shows repaints nothing; as a vector shape each one re-read its path
// and filled it again whenever it changed.
class CellMeterBar : public kestrova::ui::PaintedDecoration { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY lookChanged)
    Q_PROPERTY(qreal cut READ cut WRITE setCut NOTIFY lookChanged)
    // The bar's width as drawn (0: none).
    Q_PROPERTY(double barWidth READ barWidth NOTIFY barWidthChanged)
public:
    explicit CellMeterBar(QQuickItem* parent = nullptr);

    double fraction() const { return fraction_; }
    void setFraction(double fraction);
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { set(fillColor_, color); }
    qreal cut() const { return cut_; }
    void setCut(qreal cut) { set(cut_, cut); }
    double barWidth() const { return barWidth_; }

    void paint(QPainter* painter) override;

signals:
    void fractionChanged();
    void barWidthChanged();

private:
    void resize();

    double fraction_ = 0;
    double barWidth_ = 0;
    QColor fillColor_ = Qt::transparent;
    qreal cut_ = 3;
};

} // namespace kestrova::ui
