// The floating benchmark page offscreen: how often it draws at rest, under Reduce Motion and while the
// fuse burns, and what its rail and chain show.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "benchmark/BenchmarkEngine.h"
#include "benchmark/BenchmarkHistory.h"
#include "benchmark_views/FloatingBenchmarkController.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "ui/KitSetup.h"
#include "BenchmarkFixtures.h"
#include "ViewProbe.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::settle;
using kestrova::test::shown;

namespace {

// Hosts the real QML page in a window and counts the frames it swaps. The page is created from
// inline QML, given the engine, and then left to settle, so each test starts from a page at rest.
struct PageView : ::testing::Test {
    core::SystemMonitor monitor;
    benchmark::BenchmarkEngine engine{monitor};
    QQmlEngine qml;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
    int frames = 0;
    QStringList warnings;

    void SetUp() override {
        QFile::remove(benchmark::benchmarkHistoryURL());
        // The page reads the process-wide defaults, so every setting it depends on is written
        // here. Otherwise a value left by another test would change what is drawn.
        auto& defaults = core::UserDefaults::standard();
        defaults.setValue("floatingBenchmarkFuseEnabled", true);
        defaults.setValue("floatingBenchmarkFuseSeconds", qint64(5));
        defaults.setValue("floatingBenchmarkScope", "everything");
        defaults.setValue("reduceAppMotion", false);
        ui::installKit(qml);
        // Collected through the whole test and checked in TearDown, so a QML warning at any moment
        // fails the test.
        QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const auto& e : list) warnings.append(e.toString());
        });
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Kestrova.BenchmarkViews\nFloatingBenchmarkPage { width: 300 }\n", QUrl());
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(page) << component.errorString().toStdString();
        page->setProperty("benchmarks", QVariant::fromValue<QObject*>(&engine));
        // This sets only the visual parent. Ownership stays with the unique_ptr, and TearDown
        // deletes the page while the window still exists.
        page->setParentItem(window.contentItem());
        window.resize(320, 720);
        window.setColor(Qt::black);
        QObject::connect(&window, &QQuickWindow::frameSwapped, [this] { ++frames; });
        window.show();
        // Lets the frames drawn while opening pass, so they are not counted as drawing at rest.
        settle(600);
    }
    void TearDown() override {
        // Ends any countdown a test left burning before the page and its controller are deleted.
        controller()->disarm();
        page.reset();
        core::UserDefaults::standard().setValue("reduceAppMotion", false);
        QFile::remove(benchmark::benchmarkHistoryURL());
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    benchmark_views::FloatingBenchmarkController* controller() const {
        return qvariant_cast<benchmark_views::FloatingBenchmarkController*>(page->property("model"));
    }
    QString text(const char* name) const {
        const auto items = shown(page.get(), name);
        // A missing or hidden item gives an empty string, so the comparison fails instead of the
        // test crashing.
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }
    int framesOver(int ms) {
        // The count restarts here, so the result covers just the given time.
        frames = 0;
        settle(ms);
        return frames;
    }
};

// Every message Qt logs while it lives (layout loops are logged, not raised as QML warnings).
struct LoggedMessages {
    // The message handler is a plain function pointer and can capture nothing, so it finds its
    // list through this static. Only one of these objects may therefore be alive at a time.
    static inline QStringList* sink = nullptr;
    QStringList messages;
    QtMessageHandler previous;
    LoggedMessages() {
        sink = &messages;
        // Messages are collected and not passed on to the earlier handler, so they appear in the
        // test output only when an assertion prints them.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (sink) sink->append(text);
        });
    }
    ~LoggedMessages() {
        // The old handler goes back first, so nothing writes through the pointer while the list is
        // being destroyed.
        qInstallMessageHandler(previous);
        sink = nullptr;
    }
};

} // namespace

TEST_F(PageView, AtRestItDrawsNothingUntilSomethingChanges) {
    ASSERT_TRUE(controller());
    EXPECT_TRUE(controller()->showing());
    EXPECT_EQ(text("costLabel"), "12 tests");
    EXPECT_FALSE(shown(page.get(), "emptyText").isEmpty());
    EXPECT_FALSE(shown(page.get(), "openBenchmark").isEmpty());
    EXPECT_EQ(framesOver(2000), 0);
    core::UserDefaults::standard().setValue("reduceAppMotion", true);
    // Switching the setting may itself cause a redraw; those frames are let through before
    // counting again.
    settle(300);
    EXPECT_EQ(framesOver(2000), 0);
}

TEST_F(PageView, WhileTheFuseBurnsTheChainDrawsAtMostThirtyTimesASecond) {
    controller()->arm();
    settle(100);
    EXPECT_EQ(text("countdownFigure"), "5");
    EXPECT_EQ(text("routingLine"), "Routing · 5s");
    const int burning = framesOver(2000);
    // Thirty frames a second over two seconds is 60 at most.
    EXPECT_LE(burning, 60);
    EXPECT_GE(burning, 20); // the clock does run
    controller()->disarm();
    settle(300);
    EXPECT_EQ(text("costLabel"), "12 tests");

    // Under Reduce Motion the chain steps once a second, with the countdown.
    core::UserDefaults::standard().setValue("reduceAppMotion", true);
    settle(300);
    controller()->arm();
    settle(100);
    // Two seconds bring about two steps. The limit of 6 leaves room for a few extra frames but
    // would catch a clock drawing continuously.
    EXPECT_LE(framesOver(2000), 6);
}

// With results on screen the idle rail's cost line is longest ("12 tests · ~15s"). Arming and cancelling
// across the widths where the readout just fits beside the controls, or just does not, lays the page out
// once each time: no layout loop, and the readout sits beside or below the controls, never over them.
TEST_F(PageView, CancellingWithResultsOnScreenLaysTheRailOutOnce) {
    ASSERT_TRUE(benchmark::saveBenchmarkHistory({benchfix::fullRun(2, 1200), benchfix::fullRun(1, 1000)},
                                                benchmark::benchmarkHistoryURL()));
    // The page was already showing when the file was written, so the history has to be loaded by
    // hand.
    engine.loadHistory();
    settle(200);
    ASSERT_FALSE(shown(page.get(), "history").isEmpty());
    // Each of the twelve stored results took 1.25 s, which adds up to 15 s.
    ASSERT_EQ(text("costLabel"), "12 tests · ~15s");
    // Tries 21 widths, from 290 to 350 in steps of 3, to cross the point where the readout moves
    // below the controls.
    for (int width = 290; width <= 350; width += 3) {
        window.resize(width + 20, 720);
        page->setWidth(width);
        // A new log for each width ties a logged layout loop to the width that caused it.
        LoggedMessages log;
        controller()->arm();
        settle(60);
        controller()->disarm();
        settle(60);
        EXPECT_TRUE(log.messages.isEmpty()) << width << ": " << log.messages.join('\n').toStdString();
        const auto rail = shown(page.get(), "transportRail");
        const auto button = shown(page.get(), "mainButton");
        const auto readout = shown(page.get(), "readout");
        ASSERT_EQ(rail.size(), 1);
        ASSERT_EQ(button.size(), 1);
        ASSERT_EQ(readout.size(), 1);
        const auto chips = shown(page.get(), "fuseChips");
        ASSERT_EQ(chips.size(), 1);
        // The items have different parents, so their rectangles are brought into the page's
        // coordinates before they are compared.
        const auto box = [this](QQuickItem* item) { return item->mapRectToItem(page.get(), item->boundingRect()); };
        const QRectF r = box(readout[0]);
        EXPECT_LE(r.right(), width + 0.5) << width;
        // Rectangles that merely touch do not count as intersecting, so the readout may sit flush
        // against the button.
        EXPECT_FALSE(box(button[0]).intersects(r)) << width;
        EXPECT_LE(box(chips[0]).right(), width + 0.5) << width;
        EXPECT_FALSE(box(chips[0]).intersects(r)) << width;
    }
}

// The chain drawn still, 300 wide: four nodes of 30, terminals of 14, so each link is 38 long.
TEST(FlowConduitView, LinksFillWithTheRoutedShare) {
    core::UserDefaults::standard().setValue("reduceAppMotion", true);
    QQmlEngine qml;
    ui::installKit(qml);
    QQmlComponent component(&qml);
    component.setData("import QtQuick\nimport Kestrova.BenchmarkViews\n"
                      "FlowConduit { width: 300; isRouting: true; energy: \"#ff9500\" }\n", QUrl());
    std::unique_ptr<QQuickItem> conduit(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(conduit) << component.errorString().toStdString();
    benchmark_views::JobFlowModel flow;
    conduit->setProperty("flow", QVariant::fromValue<QObject*>(&flow));
    EXPECT_EQ(conduit->implicitHeight(), 0); // an empty flow takes no room
    using K = benchmark::BenchmarkKind;
    const QList<K> kinds(benchmark::allBenchmarkKinds.begin(), benchmark::allBenchmarkKinds.end());
    // A share of 0.6 over four links is 2.4 links: the first two are full, the third is 40% filled
    // and the last is empty.
    flow.setFlow(benchmark_views::categoryFlow(kinds, benchmark_views::CategoryFlow::Routing{0.6}, {}, {}));

    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(300, 30);
    conduit->setParentItem(window.contentItem());
    conduit->setHeight(30);
    window.show();
    settle(300);
    const QImage image = window.grabWindow();
    const auto orangeAt = [&image](double x) {
        // Row 15 is the middle of the 30 high window, where the links run.
        const QColor c = image.pixelColor(int(x), 15);
        // The limits surround the energy colour, whose parts are 255, 149 and 0, and leave some
        // room for blending.
        return c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 60;
    };
    // The first link starts at 44, and the next ones follow every 68, a link of 38 plus a node of
    // 30. The point at 0.2 of link 2 is thus 44 + 136 + 7.6, cut down to pixel 187.
    const double start = 14 + 30; // link 0 begins after the source and the first node
    for (const auto& [link, share, orange] : std::initializer_list<std::tuple<int, double, bool>>{
             {0, 0.5, true}, {1, 0.5, true}, {2, 0.2, true}, {2, 0.6, false}, {3, 0.5, false}})
        EXPECT_EQ(orangeAt(start + link * 68 + share * 38), orange) << link << " at " << share;
    // The third section is only partly reached at 2.4 links, so it is not counted as armed.
    EXPECT_EQ(flow.chainSummary(), "2 of 4 sections armed");
    // The defaults outlive this test, so the setting is put back for the tests that follow.
    core::UserDefaults::standard().setValue("reduceAppMotion", false);
}
