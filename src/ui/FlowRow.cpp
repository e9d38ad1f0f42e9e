/*
 * Turns changes to the children, the spacing or the width into requests for one later layout pass.
 * The setters, itemChange() and geometryChange() only call polish(); Qt then calls updatePolish()
 * before the next frame, and that runs relayout(). Several changes within a frame therefore cost
 * one pass. The row breaking itself is left to FlowRowGeometry, which sees only sizes.
 */
#include "FlowRow.h"

#include <limits>

namespace kestrova::ui {

FlowRow::FlowRow(QQuickItem* parent) : QQuickItem(parent) {}

void FlowRow::setSpacing(qreal v) {
    if (geometry_.spacing == v) return;
    geometry_.spacing = v;
    emit spacingChanged();
    polish();
}

void FlowRow::setLineSpacing(qreal v) {
    if (geometry_.lineSpacing == v) return;
    geometry_.lineSpacing = v;
    emit lineSpacingChanged();
    polish();
}

void FlowRow::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A removed child may live on under another parent; without this its changes would still
        // schedule passes here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Row breaks depend on the width alone. Height changes, including those relayout() causes
    // through the implicit height, need no new pass.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

// A child's ideal size is its implicit size, or the size it was given where it has none.
QSizeF FlowRow::idealSize(const QQuickItem* child) {
    // relayout() gives the child this same size, so one without an implicit size measures the same
    // on the next pass.
    return {child->implicitWidth() > 0 ? child->implicitWidth() : child->width(),
            child->implicitHeight() > 0 ? child->implicitHeight() : child->height()};
}

// As Qt's own positioners, hidden and empty children (a Repeater among them) take no place.
QList<QQuickItem*> FlowRow::laidOut() const {
    QList<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        const QSizeF ideal = idealSize(child);
        if (child->isVisible() && ideal.width() > 0 && ideal.height() > 0) items.append(child);
    }
    return items;
}

void FlowRow::updatePolish() {
    relayout();
}

void FlowRow::relayout() {
    const QList<QQuickItem*> items = laidOut();
    QList<QSizeF> ideal;
    for (QQuickItem* child : items)
        ideal.append(idealSize(child));

    // Every pass measures again: nothing is kept between measuring and placing.
    const std::optional<double> offered = widthValid() ? std::optional<double>(width()) : std::nullopt;
    // The implicit width is that of a single row even while the children wrap, so it doesn't
    // depend on the width offered.
    setImplicitWidth(geometry_.sizeThatFits(ideal, std::nullopt).width());
    setImplicitHeight(geometry_.sizeThatFits(ideal, offered).height());

    const double placeWidth = offered.value_or(std::numeric_limits<double>::infinity());
    const QList<QPointF> origins = geometry_.place(ideal, QRectF(0, 0, placeWidth, height()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(origins[i]);
        items[i]->setSize(ideal[i]);
    }
    // Counted with the same width as place() used, so the count matches what is on screen.
    const int rows = static_cast<int>(FlowRowGeometry::rows(ideal, geometry_.spacing, placeWidth).size());
    if (rows != rowCount_) {
        rowCount_ = rows;
        emit rowCountChanged();
    }
}

} // namespace kestrova::ui
