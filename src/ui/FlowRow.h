#pragma once

#include "FlowRowGeometry.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// A wrapping row: its visible children at their implicit sizes, left to right, wrapped at its width.
// Without a width of its own it is one row as wide as its children.
class FlowRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)
public:
    explicit FlowRow(QQuickItem* parent = nullptr);

    qreal spacing() const { return geometry_.spacing; }
    void setSpacing(qreal v);
    qreal lineSpacing() const { return geometry_.lineSpacing; }
    void setLineSpacing(qreal v);
    int rowCount() const { return rowCount_; }
    // Measures the children and places them now (the polish pass does this before each frame).
    void relayout();

signals:
    void spacingChanged();
    void lineSpacingChanged();
    void rowCountChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    static QSizeF idealSize(const QQuickItem* child);
    QList<QQuickItem*> laidOut() const;

    FlowRowGeometry geometry_;
    int rowCount_ = 0;
};

} // namespace kestrova::ui
