#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kestrova::aiusage_views {

// Lays out its visible children at their implicit sizes, left to right, starting a new line at its width
// (flow::measure, flow::place). Without a width of its own it is one line. Nothing is kept between passes.
class FlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
public:
    explicit FlowLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    // Measures the children and places them now (the polish pass does this before each frame).
    Q_INVOKABLE void relayout();

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    qreal spacing_ = 0;
};

} // namespace kestrova::aiusage_views
