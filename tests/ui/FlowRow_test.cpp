/*
 * Covers the wrapping row layout at two levels. FlowRowGeometry is tested as plain arithmetic on
 * sizes: it breaks children into rows, measures the rows and places the children. Then a FlowRow
 * is created from QML to check that it feeds its visible children through that arithmetic and
 * reports the resulting size and row count.
 */
#include "ui/FlowRow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

// Keeps the statically linked QML module in the test binary, so that the import below finds it.
Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)

using kestrova::ui::FlowRowGeometry;

namespace {
const double inf = std::numeric_limits<double>::infinity();
}

TEST(FlowRowGeometry, BreaksRowsGreedily) {
    struct Case {
        QList<double> widths;
        double maxWidth;
        QList<QList<int>> rows;
    };
    // The gap counts towards the width: 40 + 4 + 40 is 84, which fits in 84 but not in 83.9. A row
    // takes at least one child even if it is too wide, so a width of 0 gives one row per child and
    // no empty rows.
    const Case cases[] = {
        {{}, 100, {}},
        {{40, 40}, 84, {{0, 1}}}, // a row exactly as wide as offered fits
        {{40, 40}, 83.9, {{0}, {1}}},
        {{10, 20, 30}, 0, {{0}, {1}, {2}}},
        {{10, 20, 30}, inf, {{0, 1, 2}}},
        {{10, 200, 10}, 100, {{0}, {1}, {2}}}, // a wide child stands alone, never split
    };
    for (const Case& c : cases) {
        QList<QSizeF> ideal;
        for (double w : c.widths)
            ideal.append({w, 10});
        EXPECT_EQ(FlowRowGeometry::rows(ideal, 4, c.maxWidth), c.rows) << c.maxWidth;
    }
}

TEST(FlowRowGeometry, SizesAndPlacesRowsCentredVertically) {
    // The first number is the gap between children, the second the gap between rows.
    const FlowRowGeometry g{4, 6};
    EXPECT_EQ(g.sizeThatFits({}, 100), QSizeF(0, 0));
    const QList<QSizeF> ideal = {{40, 24}, {30, 10}, {50, 12}};
    EXPECT_EQ(g.sizeThatFits(ideal, std::nullopt), QSizeF(40 + 4 + 30 + 4 + 50, 24));
    // 40 + 4 + 30 is 74, and adding 4 + 50 would pass 80, so the third child wraps. The width
    // reported is that of the widest row, 74, and not the 80 offered.
    EXPECT_EQ(g.sizeThatFits(ideal, 80), QSizeF(74, 24 + 6 + 12));
    EXPECT_EQ(FlowRowGeometry::rowHeights(ideal, {{0, 1}, {2}}), (QList<double>{24, 12}));
    // The second child starts at 5 + 40 + 4 = 49 and is centred in its row of height 24: (24 − 10)
    // / 2 is 7. Positions include the origin of the bounds.
    const QList<QPointF> at = g.place(ideal, QRectF(5, 3, 80, 100));
    EXPECT_EQ(at, (QList<QPointF>{{5, 3}, {49, 3 + 7}, {5, 3 + 24 + 6}}));
    // Narrower bounds than measured break the rows again.
    EXPECT_EQ(g.place(ideal, QRectF(0, 0, 50, 100)), (QList<QPointF>{{0, 0}, {0, 30}, {0, 46}}));
    // A child wider than the bounds keeps its width at the left edge.
    EXPECT_EQ(g.place({{300, 10}}, QRectF(2, 0, 100, 10)), QList<QPointF>{QPointF(2, 0)});
}

TEST(FlowRow, LaysOutItsChildrenAndWrapsWhenNarrow) {
    QQmlEngine engine;
    // The module's files are compiled in as resources, so the engine has to look for modules
    // there.
    engine.addImportPath("qrc:/");
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Kestrova.UI
        FlowRow {
            spacing: 14; lineSpacing: 4
            Rectangle { implicitWidth: 60; implicitHeight: 20 }
            Rectangle { implicitWidth: 60; implicitHeight: 10 }
            Rectangle { implicitWidth: 60; implicitHeight: 20; visible: false }
            Rectangle { implicitWidth: 60; implicitHeight: 20 }
        })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* row = qobject_cast<QQuickItem*>(object.get());
    auto* flow = qobject_cast<kestrova::ui::FlowRow*>(row);
    ASSERT_TRUE(flow);
    // Without a window no polish pass runs; lay out as one would.
    flow->relayout();
    // The hidden child takes neither width nor a gap: three children and two gaps make 208.
    EXPECT_EQ(row->implicitWidth(), 60 * 3 + 14 * 2);
    EXPECT_EQ(row->property("rowCount").toInt(), 1);
    const auto kids = row->childItems();
    // 60 + 14 is 74 across, and the height of 10 is centred in the row of 20.
    EXPECT_EQ(kids[1]->position(), QPointF(74, 5));

    // Two children need 134 and fit in 140, while a third would need 208 and moves to a second
    // row.
    row->setWidth(140);
    flow->relayout();
    EXPECT_EQ(row->property("rowCount").toInt(), 2);
    EXPECT_EQ(row->implicitHeight(), 20 + 4 + 20);
    // childItems() still contains the hidden child at index 2, so the last visible one is index 3.
    // It starts the second row at y 20 + 4.
    EXPECT_EQ(kids[3]->position(), QPointF(0, 24));
}
