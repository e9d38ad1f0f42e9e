/*
 * Connects the pure line-breaking functions to Qt Quick's item system. Changes to children,
 * spacing or width only request a polish, and the polish pass runs relayout(), which measures the
 * children and then sets their geometry. Several changes before a frame thus cost one layout.
 */
#include "aiusage_views/settings/FlowLayout.h"

#include "aiusage_views/settings/FlowLayoutGeometry.h"

#include <limits>

namespace kestrova::aiusage_views {

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(qreal spacing) {
    if (spacing_ == spacing) return;
    spacing_ = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange) {
        // A child's position depends on the sizes and visibility of those before it, so a change
        // in one child calls for a new layout of all.
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Stops a child that has moved to another parent from triggering layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Line breaks depend on the width alone, so a change of height or position needs no new
    // layout.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void FlowLayout::updatePolish() {
    relayout();
}

void FlowLayout::relayout() {
    // A child's ideal size is its implicit size. Hidden children and the Repeater that makes the chips
    // (an item without any size) take no place.
    QList<QQuickItem*> items;
    // Runs parallel to items: index i in both lists is the same child, which the final loop relies
    // on.
    QList<QSizeF> ideal;
    for (QQuickItem* child : childItems()) {
        const QSizeF size(child->implicitWidth(), child->implicitHeight());
        if (!child->isVisible() || (size.width() <= 0 && size.height() <= 0)) continue;
        items.append(child);
        ideal.append(size);
    }
    const std::optional<double> offered = widthValid() ? std::optional<double>(width()) : std::nullopt;
    // The implicit width is measured without a limit, so it reports the single-line width whatever
    // the current width is. The implicit height uses the offered width, because wrapping decides
    // the number of lines.
    setImplicitWidth(flow::measure(ideal, std::nullopt, spacing_).width());
    setImplicitHeight(flow::measure(ideal, offered, spacing_).height());
    const double right = offered.value_or(std::numeric_limits<double>::infinity());
    const QList<QPointF> origins = flow::place(ideal, QRectF(0, 0, right, height()), spacing_);
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(origins[i]);
        items[i]->setSize(ideal[i]);
    }
}

} // namespace kestrova::aiusage_views
