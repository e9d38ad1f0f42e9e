#pragma once

#include "ui/PaintedDecoration.h"

#include <QColor>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// What a live chart stands on, drawn once into an image: the faint cut-corner fill, the grid and the
// dashed guide lines. Only the curve and its area above it change with each sample, so a morphing chart
// copies this rather than stroking a grid and dashes again on every frame.
class ChartBackdrop : public kestrova::ui::PaintedDecoration { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cut READ cut WRITE setCut NOTIFY lookChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY lookChanged)
    Q_PROPERTY(qreal gridSpacing READ gridSpacing WRITE setGridSpacing NOTIFY lookChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY lookChanged)
    Q_PROPERTY(qreal gridWidth READ gridWidth WRITE setGridWidth NOTIFY lookChanged)
    // One dashed line across the chart at each height, in the colour of the same place in guideColors.
    Q_PROPERTY(QList<double> guideYs READ guideYs WRITE setGuideYs NOTIFY lookChanged)
    Q_PROPERTY(QVariantList guideColors READ guideColors WRITE setGuideColors NOTIFY lookChanged)
public:
    explicit ChartBackdrop(QQuickItem* parent = nullptr);

    qreal cut() const { return cut_; }
    void setCut(qreal cut) { set(cut_, cut); }
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { set(fillColor_, color); }
    qreal gridSpacing() const { return gridSpacing_; }
    void setGridSpacing(qreal spacing) { set(gridSpacing_, spacing); }
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& color) { set(gridColor_, color); }
    qreal gridWidth() const { return gridWidth_; }
    void setGridWidth(qreal width) { set(gridWidth_, width); }
    QList<double> guideYs() const { return guideYs_; }
    void setGuideYs(const QList<double>& ys) { set(guideYs_, ys); }
    QVariantList guideColors() const { return guideColors_; }
    void setGuideColors(const QVariantList& colors) { set(guideColors_, colors); }

    void paint(QPainter* painter) override;


private:
    qreal cut_ = 6;
    QColor fillColor_ = Qt::transparent;
    qreal gridSpacing_ = 0;
    QColor gridColor_ = Qt::transparent;
    qreal gridWidth_ = 1;
    QList<double> guideYs_;
    QVariantList guideColors_;
};

} // namespace kestrova::ui
