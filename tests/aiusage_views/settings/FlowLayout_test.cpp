/*
 * Checks flow layout in two steps. The first tests call the pure geometry functions, which turn a
 * list of sizes, a width and a spacing into a total size and one origin per child. The last test
 * puts real Qt Quick items into a FlowLayout and expects the same numbers from it, so a difference
 * between the item and the geometry shows up there. All cases use a spacing of 6.
 */
#include "aiusage_views/settings/FlowLayout.h"
#include "aiusage_views/settings/FlowLayoutGeometry.h"

#include <QQuickItem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace kestrova::aiusage_views;

namespace {

// Gives each child the same height, so with the default of 10 and a spacing of 6 the lines start
// at 0, 16, 32.
QList<QSizeF> widths(std::initializer_list<double> ws, double h = 10) {
    QList<QSizeF> sizes;
    for (double w : ws) sizes.append({w, h});
    return sizes;
}

} // namespace

TEST(FlowLayoutGeometry, MeasuresAndPlacesLikeWords) {
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        std::optional<double> width;
        QSizeF size;
        QList<QPointF> origins; // placed in a bounds of the proposed width (infinite without one)
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Both calls must agree on the line breaks. 47 + 6 + 47 = 100 still fits in 100, since a line
    // breaks only when a child would pass the edge. Without a width the third child ends at 132,
    // yet the measured width is 138 because its trailing spacing counts too.
    const QList<Case> cases = {
        // 40 + 6 + 50 = 96 fits; the third starts the second line at the left edge.
        {"40 50 30 in 100", widths({40, 50, 30}), 100.0, {100, 26}, {{0, 0}, {46, 0}, {0, 16}}},
        {"no width: one line plus one spacing per child", widths({40, 50, 30}), std::nullopt, {138, 10},
         {{0, 0}, {46, 0}, {102, 0}}},
        {"width 0: a line each, width 0", widths({40, 50}), 0.0, {0, 26}, {{0, 0}, {0, 16}}},
        {"too wide: alone at the left edge, not shrunk", widths({30, 150, 20}), 100.0, {100, 42},
         {{0, 0}, {0, 16}, {0, 32}}},
        {"ending exactly at the edge stays on the line", widths({47, 47}), 100.0, {100, 10}, {{0, 0}, {53, 0}}},
        {"no children, a width", {}, 100.0, {100, 0}, {}},
        {"no children, no width", {}, std::nullopt, {0, 0}, {}},
        {"the next line starts below the tallest", {{40, 10}, {40, 30}, {40, 5}}, 100.0, {100, 41},
         {{0, 0}, {46, 0}, {0, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flow::measure(c.sizes, c.width, 6), c.size);
        EXPECT_EQ(flow::place(c.sizes, QRectF(0, 0, c.width.value_or(inf), 100), 6), c.origins);
    }
}

TEST(FlowLayoutGeometry, PlacesFromTheBoundsOrigin) {
    // The breaks depend on the right edge, 10 + 100 = 110. The third child would start at 56 + 50
    // + 6 = 112, so it goes back to x 10 and down to 20 + 10 + 6 = 36.
    EXPECT_EQ(flow::place(widths({40, 50, 30}), QRectF(10, 20, 100, 50), 6),
              (QList<QPointF>{{10, 20}, {56, 20}, {10, 36}}));
}

TEST(FlowLayout, LaysOutItsVisibleChildrenAtTheirImplicitSizes) {
    FlowLayout layout;
    layout.setSpacing(6);
    // setParentItem sets only the visual parent, so these pointers keep ownership. Declared after
    // the layout, the children are destroyed before it.
    std::vector<std::unique_ptr<QQuickItem>> children;
    for (double w : {40.0, 50.0, 30.0}) {
        auto child = std::make_unique<QQuickItem>();
        child->setImplicitWidth(w);
        child->setImplicitHeight(10);
        child->setParentItem(&layout);
        children.push_back(std::move(child));
    }
    auto hidden = std::make_unique<QQuickItem>();
    hidden->setImplicitWidth(20);
    hidden->setImplicitHeight(10);
    hidden->setVisible(false);
    hidden->setParentItem(&layout);
    // It has no implicit size. If it were counted, its spacing alone would raise the width below
    // from 138 to 144.
    auto empty = std::make_unique<QQuickItem>(); // a Repeater takes no place
    empty->setParentItem(&layout);

    layout.relayout();
    EXPECT_EQ(layout.implicitWidth(), 138); // no width of its own: one line
    EXPECT_EQ(layout.implicitHeight(), 10);

    layout.setWidth(100);
    layout.relayout();
    EXPECT_EQ(layout.implicitHeight(), 26);
    EXPECT_EQ(children[1]->position(), QPointF(46, 0));
    EXPECT_EQ(children[2]->position(), QPointF(0, 16));
    EXPECT_EQ(children[2]->size(), QSizeF(30, 10));
}
