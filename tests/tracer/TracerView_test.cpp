/*
 * Runs the real TracerView QML in a window and checks what its items show and how they react to
 * taps, clicks and scrolling. The fixture builds the engine, the view and the window for each
 * test, and publish() feeds the view through a FlowTracer whose computation is replaced by fixed
 * apps. Items are found by objectName in the visual tree and read through their properties, so
 * renaming either in QML breaks these tests. Property changes need a turn of the event loop before
 * delegates and layout follow, hence the short waits. A QML warning raised along the way fails the
 * test at teardown.
 */
#include "ui/appicon/AppIconProvider.h"
#include "core/SystemMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "network/NetworkMonitor.h"
#include "tracer/FlowTracer.h"
#include "ui/KitSetup.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked statically. Without these references the linker may drop the plugins,
// and the imports in the QML below would fail.
Q_IMPORT_QML_PLUGIN(Kestrova_TracerPlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)

using namespace kestrova;
using namespace kestrova::tracer;

namespace {

// One process with pid 7 carries the whole load, and its disk and network rates are 0. CPU and
// memory alone therefore decide whether the app flows.
TraceApp app(const QString& name, double cpu, quint64 memory) {
    return {name, name, std::nullopt, {{7, name, cpu, memory, 0, 0, 0, 0}}};
}

// Delegates are visual children of the list, not object children.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    // Tests the item itself before its children, so matches come out parent first and the root can
    // be one of them.
    if (item->objectName() == name) out.append(item);
    for (QQuickItem* c : item->childItems()) collect(c, name, out);
}
QList<QQuickItem*> all(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> out;
    collect(root, name, out);
    return out;
}
// Every delegate holds both a header and an app row; only one of them is shown.
QList<QQuickItem*> shown(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> out;
    // isVisible() is false as soon as an ancestor is hidden, so an item inside the half of a
    // delegate that isn't shown is left out too.
    for (QQuickItem* item : all(root, name))
        if (item->isVisible()) out.append(item);
    return out;
}
// Gives the first match, hidden or not, and null if there is none. Tests that check for a hidden
// item rely on getting it.
QQuickItem* child(QQuickItem* root, const QString& name) {
    const QList<QQuickItem*> found = all(root, name);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

class TracerViewTest : public ::testing::Test {
protected:
    core::SystemMonitor monitor;
    network::NetworkMonitor network;
    disks::DiskIOMonitor diskIO;
    // Takes the three monitors by reference, so they have to be declared above it: members are
    // built in this order and destroyed in reverse.
    FlowTracer tracer{monitor, network, diskIO};
    QQmlEngine engine;
    QList<QQmlError> warnings;
    std::unique_ptr<QQuickWindow> window;
    // Owned by the test. setParentItem() sets the visual parent and doesn't pass on ownership, so
    // TearDown() deletes the view.
    QQuickItem* view = nullptr;

    void SetUp() override {
        // The engine is set up and the warnings are connected before the component is compiled, so
        // problems while loading are recorded as well.
        ui::installKit(engine);
        appicon::installAppIcons(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& w) { warnings += w; });
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kestrova.Tracer\nTracerView { width: 1100; height: 700 }", QUrl());
        // Passing the tracer as an initial property sets it before the bindings first run.
        // Assigned after creation, they would start out with no tracer and could raise warnings.
        QObject* made = component.createWithInitialProperties({{QStringLiteral("tracer"), QVariant::fromValue(&tracer)}});
        // If creation fails the test body is skipped but TearDown() still runs. The view is null
        // by then, and deleting null does nothing.
        ASSERT_TRUE(made) << component.errorString().toStdString();
        view = qobject_cast<QQuickItem*>(made);
        window = std::make_unique<QQuickWindow>();
        window->resize(1100, 700);
        view->setParentItem(window->contentItem());
        window->show();
    }
    void TearDown() override {
        // The view goes while the tracer, engine and window still exist, so its bindings don't
        // outlive what they read. Warnings raised during its destruction are still counted below.
        delete view;
        // The message is evaluated on failure alone, so front() isn't called on an empty list.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.front().toString().toStdString();
    }

    void publish(QList<TraceApp> apps, qint64 restricted = 0) {
        // The override stays in the tracer after this function returns, so it captures copies and
        // not references.
        tracer.computeOverride = [apps, restricted](const FlowTracer::Inputs&) {
            return FlowTracer::Computation{apps, {}, restricted};
        };
        // The spy has to exist before refresh() is called. wait() looks for a signal that arrives
        // after it starts, so the result is expected from the event loop and not from within
        // refresh(). The extra 50 ms let bindings and delegates catch up.
        QSignalSpy published(&tracer, &FlowTracer::published);
        tracer.refresh();
        ASSERT_TRUE(published.wait(5000));
        QTest::qWait(50);
    }
};

TEST_F(TracerViewTest, WaitsThenShowsTheListAndFootnote) {
    EXPECT_TRUE(child(view, "tracingLabel")->isVisible());
    EXPECT_EQ(child(view, "tracingLabel")->property("text").toString(), "Tracing\u2026");
    EXPECT_FALSE(child(view, "footnote")->property("text").toString().contains("diagram"));

    // The name contains markup so that the later checks can tell literal text from rendered bold.
    // With the eight idle apps it makes nine, one more than the diagram's maximum.
    QList<TraceApp> apps{app("<b>busy</b>", 40, 1 << 20)};
    for (int i = 0; i < 8; ++i) apps.append(app(QStringLiteral("idle %1").arg(i), 0, 0));
    // The page's share of a 1100 × 700 window.
    view->setHeight(600);
    publish(apps, 1);
    EXPECT_FALSE(child(view, "tracingLabel")->isVisible());
    const QString footnote = child(view, "footnote")->property("text").toString();
    // There the canvas fits fewer than eight app boxes, and the footnote names the number it shows.
    const int limit = child(view, "flowCanvas")->property("appLimit").toInt();
    EXPECT_LT(limit, 8);
    EXPECT_TRUE(footnote.contains(QStringLiteral("The diagram shows the %1 busiest of 9 apps;").arg(limit)));
    EXPECT_TRUE(footnote.endsWith("1 protected system process doesn't report disk I/O (Linux process permissions)."));
    // A tall one shows all eight.
    view->setHeight(1400);
    QTest::qWait(50);
    EXPECT_EQ(child(view, "flowCanvas")->property("appLimit").toInt(), 8);
    EXPECT_TRUE(child(view, "footnote")->property("text").toString().contains("The diagram shows the 8 busiest of 9 apps;"));
    view->setHeight(700);
    QTest::qWait(50);

    QList<QString> names;
    for (QQuickItem* item : shown(view, QStringLiteral("appName"))) names.append(item->property("text").toString());
    EXPECT_TRUE(names.contains("<b>busy</b>"));
    // Scrolled down, the idle group's header stays pinned at the top.
    QQuickItem* list = child(view, "pipelineList");
    QQuickItem* pinned = child(view, "pinnedHeader");
    ASSERT_TRUE(list && pinned);
    // At the top of the list the real header is in view, so the pinned copy stays hidden.
    EXPECT_FALSE(pinned->isVisible());
    // Content height minus view height is the furthest scroll position, which brings the last idle
    // rows into view.
    list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
    QTest::qWait(50);
    EXPECT_TRUE(pinned->isVisible());
    EXPECT_EQ(pinned->property("header").toMap().value("title").toString(), "Idle \u00B7 Holding Resources");

    const auto* label = child(view, "appName");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
}

TEST_F(TracerViewTest, TheCanvasAndTheListShareTheSelection) {
    // Both apps are well above idle, so the list has exactly two app rows and "one", with the
    // higher CPU, comes first.
    publish({app("one", 40, 1), app("two", 30, 1)});
    QQuickItem* canvas = child(view, "flowCanvas");
    QQuickItem* list = child(view, "pipelineList");
    // Calls the canvas's tap handler directly with a point in canvas coordinates: 100 from the
    // right edge and 34 down, which must hit the box of "one". The view passes the new selection
    // on to the list and back to the canvas.
    QMetaObject::invokeMethod(canvas, "handleTap", Q_ARG(QPointF, QPointF(canvas->width() - 100, 10 + 24)));
    EXPECT_EQ(view->property("selectedID").toString(), "one");
    EXPECT_EQ(list->property("selectedID").toString(), "one");
    EXPECT_EQ(canvas->property("selectedID").toString(), "one");

    // The chevron unfolds its row without touching the selection; a tap elsewhere on a row moves it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QList<QQuickItem*> chevrons = shown(view, QStringLiteral("chevron"));
    // These pointers are used again after the row is unfolded, so unfolding has to keep the
    // existing delegates.
    const QList<QQuickItem*> rows = shown(view, QStringLiteral("appRow"));
    ASSERT_EQ(chevrons.size(), 2);
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, chevrons[0]->mapToScene(QPointF(9, 9)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(view, QStringLiteral("processLine")).isEmpty(); }, 2000));
    EXPECT_EQ(view->property("selectedID").toString(), "one");
    QQuickItem* second = rows[0]->y() > rows[1]->y() ? rows[0] : rows[1];
    // Clicks in the middle of the row's width and 5 below its top, away from the chevron.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, second->mapToScene(QPointF(second->width() / 2, 5)).toPoint());
    EXPECT_EQ(view->property("selectedID").toString(), "two");
    EXPECT_EQ(canvas->property("selectedID").toString(), "two");

    canvas->setProperty("mode", QStringLiteral("Memory"));
    view->setProperty("mode", QStringLiteral("Memory"));
    EXPECT_EQ(view->property("selectedID").toString(), "two"); // survives a mode change
}

TEST_F(TracerViewTest, OnlyTheRowsOnShowAreBuiltAndAnUnfoldedRowSurvivesAScrollAway) {
    QList<TraceApp> apps;
    // CPU falls from 40 to 1, so all forty apps flow, "app 0" leads, and the list is far longer
    // than its viewport.
    for (int i = 0; i < 40; ++i) apps.append(app(QStringLiteral("app %1").arg(i), 40 - i, 1 << 20));
    publish(apps);
    QQuickItem* list = child(view, "pipelineList");
    ASSERT_TRUE(list);
    list->setProperty("expanded", QStringList{QStringLiteral("app 0")});
    QTest::qWait(50);
    ASSERT_EQ(shown(view, QStringLiteral("processLine")).size(), 1);

    // Rows built ahead of the scroll would stay in the scene and be walked on every frame of the
    // canvas. The view may keep one row that a height settled after it was placed pushed out.
    const auto everyRowIsOnShow = [&] {
        const qreal top = list->property("contentY").toDouble();
        const QList<QQuickItem*> rows = shown(list, QStringLiteral("appEntry"));
        // Without this check an empty list would pass, since the loop would have nothing to count.
        EXPECT_FALSE(rows.isEmpty());
        int outside = 0;
        for (QQuickItem* row : rows) {
            // The parent is the delegate, whose y is in content coordinates and so can be compared
            // with contentY. A row that overlaps the viewport even partly is on show: with top 0
            // and height 300, a row at 290 counts as inside and one at 300 as outside.
            const QQuickItem* entry = row->parentItem();
            if (entry->y() >= top + list->height() || entry->y() + entry->height() <= top) ++outside;
        }
        EXPECT_LE(outside, 1) << "of " << rows.size() << " rows";
    };
    everyRowIsOnShow();
    list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
    QTest::qWait(50);
    everyRowIsOnShow();
    EXPECT_TRUE(shown(view, QStringLiteral("processLine")).isEmpty());
    // Goes back to originY and not to 0, because a ListView may move its origin when row heights
    // differ from its estimate.
    list->setProperty("contentY", list->property("originY"));
    QTest::qWait(50);
    everyRowIsOnShow();
    // The delegate of "app 0" was gone in between. Its line returns because the unfolded ids are
    // kept in the list's "expanded" property and not in the row.
    EXPECT_EQ(shown(view, QStringLiteral("processLine")).size(), 1);
}
