// The CPU, Memory and Cores sections over the real sampler on this machine's /proc, rendered offscreen.
#include "QtPrinters.h"
#include "core/CoreWorkload.h"
#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "core/ProcessManager.h"
#include "overview/MemoryCleaner.h"
#include "overview/MemoryCompositionBar.h"
#include "overview/ProcessTableModel.h"
#include "overview/CPUActivityFigures.h"
#include "overview/MemoryActivityModel.h"
#include "overview/TopAppsListModel.h"
#include "ui/EditCommands.h"
#include "ui/KitSetup.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <unistd.h>

// Opens the program's QML views in real QQuickView windows, feeds them sampled or hand-made data,
// and compares what the items show with the C++ objects behind them. Views are opened through
// render(), which loads the file, gathers QML warnings and lets the first frames pass. The
// SectionViews tests share one sampler that has already made two passes; the other suites build
// their own monitor or hand rows straight to the view. Views answer data and input partly through
// the event loop, so tests wait for passFinished or call settle() where a change needs time to
// reach the screen.
Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_HardwarePlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_OverviewPlugin)

using kestrova::overview::ProcessTableModel;

namespace {

// Stands in for a window of the program: the kit's views read its density.
class SectionWindow : public QQuickView {
    Q_OBJECT
    Q_PROPERTY(int density READ density CONSTANT)
public:
    // Being CONSTANT, the property needs no notify signal: QML bindings can read it without the
    // engine warning that they depend on something that cannot announce changes, and many tests
    // here demand an empty warning list.
    int density() const { return 1; }
};

// Runs a nested event loop for the given time, so that timers, animations, layout polishing and
// frames go on as they would in the running program. It does not end early when things calm down:
// the time is a fixed cost and also the limit on what can happen before the next check.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Keeps the window together with the QML messages it produced. The warning handler that render()
// connects holds the address of `warnings`, so the struct must stay where it was created; that is
// why it is passed around in a unique_ptr and not by value.
struct Rendered {
    std::unique_ptr<SectionWindow> window;
    QStringList warnings;
};

// Returns a result even when the file fails to load, so the caller can assert on the window's
// status and print the collected warnings as the reason. Whatever objects go in as properties stay
// owned by the caller and must outlive the result.
std::unique_ptr<Rendered> render(const QUrl& url, const QVariantMap& properties) {
    auto r = std::make_unique<Rendered>();
    r->window = std::make_unique<SectionWindow>();
    // The kit, the warning handler and the initial properties all have to be in place before
    // setSource(), which builds the root object at once for a local or compiled-in file. Connected
    // later, the handler would miss warnings raised while the bindings are first evaluated.
    kestrova::ui::installKit(*r->window->engine());
    QObject::connect(r->window->engine(), &QQmlEngine::warnings, [w = &r->warnings](const QList<QQmlError>& list) {
        for (const auto& e : list) w->append(e.toString());
    });
    // Initial properties are set while the root object is being created, so required properties
    // are satisfied and the first evaluation of each binding already sees them.
    r->window->setInitialProperties(properties);
    // The root item follows the window's size, which is what lets tests narrow a view by resizing
    // its window.
    r->window->setResizeMode(QQuickView::SizeRootObjectToView);
    r->window->resize(1000, 900);
    r->window->setSource(url);
    for (const auto& e : r->window->errors()) r->warnings.append(e.toString());
    // A file that failed to load has no root item to show; the window then stays hidden and the
    // caller's status check reports it.
    if (r->window->status() == QQuickView::Ready) r->window->show();
    settle(400);
    return r;
}

// Takes a bare file name from the Overview module's resources. A string literal picks this
// overload, because reaching QUrl from a literal would take two user-defined conversions.
std::unique_ptr<Rendered> render(const QString& file, const QVariantMap& properties) {
    return render(QUrl(QStringLiteral("qrc:/Kestrova/Overview/") + file), properties);
}

// The sampler is shared by the whole suite, while the process manager and the cleaner are new for
// each test. Passes made by one test therefore remain in the monitor for the next, so a test
// should compare with a value it read itself and not with an absolute number of samples. A test's
// windows are local to its body and so are gone before the fixture members and the monitor they
// point to.
class SectionViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        monitor = new kestrova::core::SystemMonitor();
        QSignalSpy finished(monitor, &kestrova::core::SystemMonitor::passFinished);
        // Two passes: the second one has processor shares to show.
        for (int pass = 0; pass < 2; ++pass) {
            monitor->refresh();
            ASSERT_TRUE(finished.wait(15000));
            // Puts at least 300 ms between the two readings, so the second has an interval to
            // measure over.
            settle(300);
        }
    }
    // A fatal failure here makes gtest skip the test body, so no test runs its lookups against a
    // sampler that found nothing.
    void SetUp() override { ASSERT_FALSE(monitor->processes().isEmpty()); }
    static void TearDownTestSuite() { delete monitor; }
    static inline kestrova::core::SystemMonitor* monitor = nullptr;
    kestrova::core::ProcessManager manager;
    kestrova::overview::MemoryCleaner cleaner;
};

} // namespace

TEST_F(SectionViews, CPUSectionListsThisProcessFromTheRealSampler) {
    auto r = render("ProcessesView.qml", {{"resource", "cpu"},
                                          {"monitor", QVariant::fromValue<QObject*>(monitor)},
                                          {"processManager", QVariant::fromValue<QObject*>(&manager)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();

    auto* model = r->window->rootObject()->findChild<ProcessTableModel*>("processModel");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->monitor(), monitor);
    EXPECT_GT(model->rowCount(), 1);
    // The test's own process is the one entry certain to exist on any machine while the test runs,
    // so it serves as the known row.
    const qint32 self = qint32(::getpid());
    // This must be fatal: the search below dereferences the same optional.
    ASSERT_TRUE(model->processWithID(self).has_value());
    auto* list = r->window->rootObject()->findChild<QQuickItem*>("processList");
    ASSERT_TRUE(list);
    // The model can be filled while the view shows nothing, so the list's own count is checked
    // apart from rowCount().
    EXPECT_GT(list->property("count").toInt(), 1);

    // Searching by this test's own name keeps it listed.
    model->setSearchText(model->processWithID(self)->name.toUpper());
    // The query was the process name in upper case, so finding the pid also shows that the search
    // ignores case, provided the name has a lower-case letter. The pid is compared and not the
    // name, since another process may carry the same name.
    bool listed = false;
    for (const auto& p : model->visibleProcesses()) listed |= p.id == self;
    EXPECT_TRUE(listed);
    EXPECT_FALSE(r->window->grabWindow().isNull());
}

TEST_F(SectionViews, TheToolbarShowsItsIndicatorOnlyWhileAPassRuns) {
    auto r = render("ProcessesView.qml", {{"resource", "cpu"}, {"monitor", QVariant::fromValue<QObject*>(monitor)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    auto* indicator = r->window->rootObject()->findChild<QQuickItem*>("loadingIndicator");
    ASSERT_TRUE(indicator);
    // The sampler is shared, so this rules out a pass still running from earlier; with one under
    // way the hidden indicator below would prove nothing.
    ASSERT_FALSE(monitor->isLoading());
    EXPECT_FALSE(indicator->isVisible());
    // Twice: the same indicator comes back for the next pass.
    for (int pass = 0; pass < 2; ++pass) {
        QSignalSpy finished(monitor, &kestrova::core::SystemMonitor::passFinished);
        monitor->refresh();
        // No event loop has run since refresh(), so the pass must still be open here and the
        // indicator must have appeared through a direct binding, without waiting for a frame.
        ASSERT_TRUE(monitor->isLoading());
        EXPECT_TRUE(indicator->isVisible()) << "pass " << pass;
        // An item in a layout can be visible and still have no width, in which case nothing would
        // be seen.
        EXPECT_GT(indicator->width(), 0) << "pass " << pass;
        ASSERT_TRUE(finished.wait(15000));
        EXPECT_FALSE(indicator->isVisible()) << "pass " << pass;
    }
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();
}

// The grid lays out the processor card, the memory card, then the rest, and a later pass reaches the
// processor card's value and the history cards in place.
TEST_F(SectionViews, OverviewGridShowsTheCardsInOrderAndFollowsLaterPasses) {
    auto overview = render("OverviewView.qml", {{"monitor", QVariant::fromValue<QObject*>(monitor)},
                                                {"processManager", QVariant::fromValue<QObject*>(&manager)},
                                                {"cleaner", QVariant::fromValue<QObject*>(&cleaner)}});
    ASSERT_EQ(overview->window->status(), QQuickView::Ready) << overview->warnings.join('\n').toStdString();
    EXPECT_TRUE(overview->warnings.isEmpty()) << overview->warnings.join('\n').toStdString();
    auto* grid = overview->window->rootObject()->findChild<QQuickItem*>("resourceGrid");
    ASSERT_TRUE(grid);
    QStringList titles;
    QQuickItem* cpuCard = nullptr;
    // The grid's children also include items that draw nothing, such as a Repeater; hidden and
    // zero-width ones are passed over. The titles are collected in the order of the child items,
    // not by their positions on screen.
    for (QQuickItem* item : grid->childItems()) {
        if (!item->isVisible() || item->width() <= 0) continue;
        const QString title = item->property("title").toString();
        // A card without a `title` property yields an invalid variant and so an empty string. The
        // memory card is recognised by that, and the marker keeps its place in the joined text.
        titles << (title.isEmpty() ? QStringLiteral("(memory)") : title);
        if (title == "CPU") cpuCard = item;
    }
    EXPECT_EQ(titles.join(' '), "CPU (memory) Disk Swap");
    ASSERT_TRUE(cpuCard);
    auto* value = cpuCard->findChild<QQuickItem*>("value");
    ASSERT_TRUE(value);
    // The expected text is built from the sampler's own snapshot with one decimal, so a load of
    // 12.34 must read "12.3%".
    EXPECT_EQ(value->property("text").toString(), QString::asprintf("%.1f%%", monitor->snapshot().totalCPU));

    // A Repeater's delegates hang from the item tree, not the object tree.
    QList<QQuickItem*> captions;
    // A std::function and not a plain lambda, because the body has to call itself by name.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == "caption" && item->property("text").toString().startsWith("Last ")) captions << item;
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(overview->window->rootObject());
    // Fatal, because first() is called on the list next, and two matches confirm that both history
    // cards were reached.
    ASSERT_EQ(captions.size(), 2) << "CPU and memory history";
    const QString before = captions.first()->property("text").toString();
    QSignalSpy finished(monitor, &kestrova::core::SystemMonitor::passFinished);
    monitor->refresh();
    ASSERT_TRUE(finished.wait(15000));
    settle(300);
    // The value is compared with the new snapshot and not required to differ from the old one,
    // since two passes can measure the same load. The caption below is what proves that the pass
    // arrived.
    EXPECT_EQ(value->property("text").toString(), QString::asprintf("%.1f%%", monitor->snapshot().totalCPU));
    EXPECT_NE(captions.first()->property("text").toString(), before) << "one more live sample: " << before.toStdString();
    EXPECT_TRUE(overview->warnings.isEmpty()) << overview->warnings.join('\n').toStdString();
}

TEST_F(SectionViews, MemoryAndCoresSectionsDrawWithoutWarnings) {
    auto memory = render("ProcessesView.qml", {{"resource", "memory"},
                                               {"monitor", QVariant::fromValue<QObject*>(monitor)},
                                               {"processManager", QVariant::fromValue<QObject*>(&manager)},
                                               {"cleaner", QVariant::fromValue<QObject*>(&cleaner)}});
    ASSERT_EQ(memory->window->status(), QQuickView::Ready) << memory->warnings.join('\n').toStdString();
    EXPECT_TRUE(memory->warnings.isEmpty()) << memory->warnings.join('\n').toStdString();
    auto* title = memory->window->rootObject()->findChild<QQuickItem*>("sectionTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), "Processes by Memory");
    settle(400); // past the panel's entrance
    auto* panel = memory->window->rootObject()->findChild<QQuickItem*>("activityPanel");
    ASSERT_TRUE(panel);
    EXPECT_GT(panel->height(), 100);

    // A workload made by hand gives the Cores view a sample and one row whatever the machine is
    // doing. The one process carries the whole 0.4 set as the performance figure.
    kestrova::core::CoreWorkload workload;
    workload.hasSample = true;
    workload.performance = 0.4;
    workload.processes = {{1, "worker", std::nullopt, 0.4, 0, 0}};
    auto cores = render("CoresView.qml", {{"monitor", QVariant::fromValue<QObject*>(monitor)},
                                          {"workload", QVariant::fromValue(workload)}});
    ASSERT_EQ(cores->window->status(), QQuickView::Ready) << cores->warnings.join('\n').toStdString();
    EXPECT_TRUE(cores->warnings.isEmpty()) << cores->warnings.join('\n').toStdString();
}

TEST_F(SectionViews, RowClicksWithModifiersSelectAndDeleteQuitsTheSelection) {
    auto r = render("ProcessesView.qml", {{"resource", "cpu"}, {"monitor", QVariant::fromValue<QObject*>(monitor)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    auto* model = r->window->rootObject()->findChild<ProcessTableModel*>("processModel");
    auto* list = r->window->rootObject()->findChild<QQuickItem*>("processList");
    ASSERT_TRUE(model && list);
    // The clicks below land on rows 0 to 2, so three rows have to exist.
    ASSERT_GE(model->rowCount(), 3);
    QList<QList<kestrova::core::ListedProcess>> sent;
    // The rows are real processes of this machine, so the quitter is replaced before any key is
    // pressed. This one records each request and answers with a message, which the view must treat
    // as a refusal.
    model->quitFlow()->setQuitter([&](const QList<kestrova::core::ListedProcess>& ids, bool) {
        sent.append(ids);
        return std::optional<QString>("That is a protected system process.");
    });
    // Rows are 24 high; click inside the first, third and (with Shift) second.
    const auto rowPoint = [&](int row) { return list->mapToScene(QPointF(30, row * 24 + 12)).toPoint(); };
    // The y of a click is the middle of the row: row 2 gives 2 * 24 + 12 = 60. That holds while
    // the list is scrolled to its top, as it is in a fresh view. The plain click selects row 0,
    // and the Ctrl click adds row 2 and becomes the anchor for the Shift click.
    QTest::mouseClick(r->window.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTest::mouseClick(r->window.get(), Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    EXPECT_EQ(model->selectionCount(), 2);
    // The Shift click must replace the selection with the range from the anchor to row 1. Had it
    // added to what was there, row 0 would remain and the count would be 3.
    QTest::mouseClick(r->window.get(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(1));
    EXPECT_EQ(model->selectionCount(), 2); // rows 1 and 2, from the Ctrl-clicked anchor
    // The key goes to whichever item holds the focus, so this also checks that clicking a row gave
    // the table the focus. The quitter is called within the key event, so no settling is needed
    // before the count is read.
    QTest::keyClick(r->window.get(), Qt::Key_Delete);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].size(), 2);
    auto* message = r->window->rootObject()->findChild<QQuickItem*>("quitMessage");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), "That is a protected system process.");
    EXPECT_EQ(model->selectionCount(), 2); // a refusal keeps the selection

    // The Edit menu's Delete reaches the table while it holds the focus, and the search field's focus ends that.
    auto& edit = kestrova::ui::EditCommands::instance();
    EXPECT_EQ(edit.deleteTarget(), model);
    EXPECT_TRUE(edit.canDelete());
    edit.performDelete();
    ASSERT_EQ(sent.size(), 2);
    // The refusal kept the selection, so the menu's route must send the same processes in the same
    // order as the key did.
    EXPECT_EQ(sent[1], sent[0]);
    auto* search = r->window->rootObject()->findChild<QQuickItem*>("searchField");
    ASSERT_TRUE(search);
    search->forceActiveFocus();
    EXPECT_EQ(edit.deleteTarget(), nullptr);
    EXPECT_FALSE(edit.canDelete());
    // With no target the command must do nothing: the count of requests stays at 2.
    edit.performDelete();
    EXPECT_EQ(sent.size(), 2);
    QTest::mouseClick(r->window.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    EXPECT_EQ(edit.deleteTarget(), model);
    model->clearSelection();
    EXPECT_FALSE(edit.canDelete()); // an empty selection has nothing to delete
    // Destroys the window, its engine and the model. EditCommands is a single instance that lives
    // on, so it has to let go of its target by itself or it would keep a dangling pointer.
    r.reset();
    EXPECT_EQ(edit.deleteTarget(), nullptr); // a table that is gone offers nothing
}

TEST_F(SectionViews, NarrowMemoryPanelDropsTheLegendTitles) {
    // Each width is paired with whether the full legend is expected. The test fixes only that the
    // switch lies somewhere between 380 and 1100, so the exact breakpoint can move without
    // breaking it.
    for (const auto& [width, full] : {std::pair{1100, true}, std::pair{380, false}}) {
        auto r = render("MemoryActivityPanel.qml", {{"monitor", QVariant::fromValue<QObject*>(monitor)}});
        ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
        // render() opens every window 1000 wide, so the width under test is set afterwards and the
        // layout is given time to follow.
        r->window->resize(width, 400);
        settle(100);
        auto* fullLegend = r->window->rootObject()->findChild<QQuickItem*>("fullLegend");
        auto* compactLegend = r->window->rootObject()->findChild<QQuickItem*>("compactLegend");
        ASSERT_TRUE(fullLegend && compactLegend);
        // Both legends are checked, since showing the two together or neither would be as wrong as
        // showing the wrong one.
        EXPECT_EQ(fullLegend->isVisible(), full) << width;
        EXPECT_EQ(compactLegend->isVisible(), !full) << width;
    }
}

// The cleaner is new for this test and nothing has started it, so the row must show its idle text
// and be open to a click.
TEST_F(SectionViews, IdleCleanMenuRowOffersToFreeMemory) {
    auto r = render("MemoryCleanMenuRow.qml", {{"cleaner", QVariant::fromValue<QObject*>(&cleaner)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();
    auto* text = r->window->rootObject()->findChild<QQuickItem*>("menuRowText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), "Free Up Memory");
    EXPECT_TRUE(r->window->rootObject()->isEnabled());
}

// A full core and the composition bar are cut at the top-left corner like their tracks, not square.
TEST_F(SectionViews, CoreCellAndCompositionBarClipToTheirCutCorners) {
    // Samples the two top corners of the drawn window. Image pixels match window coordinates at a
    // device pixel ratio of 1; at a higher ratio, `width - 1` would fall inside the top edge and
    // not at its end.
    const auto corners = [](Rendered& r, int width, int height) {
        r.window->resize(width, height);
        settle(100);
        const QImage image = r.window->grabWindow();
        return std::pair{image.pixelColor(0, 0), image.pixelColor(width - 1, 0)};
    };
    // The fill is as tall as the 92-pixel window used below, so it reaches both top corners, and
    // an outline opacity of 0 keeps the outline's colour out of the sampled pixels.
    const QVariantMap full{{"tintName", "blue"}, {"fillHeight", 92}, {"outlineOpacity", 0}, {"tooltip", ""}};
    auto cell = render("CoreCell.qml", full);
    ASSERT_EQ(cell->window->status(), QQuickView::Ready) << cell->warnings.join('\n').toStdString();
    // Declared before the bar so that it outlives the view bound to it. Its bar width of 200
    // matches the width the window is resized to, so the segments are worked out for the size that
    // is drawn.
    kestrova::overview::MemoryActivityModel figures;
    figures.setMonitor(monitor);
    figures.setBarWidth(200);
    auto bar = render("MemoryCompositionBar.qml", {{"figures", QVariant::fromValue<QObject*>(&figures)}});
    ASSERT_EQ(bar->window->status(), QQuickView::Ready) << bar->warnings.join('\n').toStdString();
    for (const auto& [what, pixels] : {std::pair{"core cell", corners(*cell, 11, 92)},
                                       std::pair{"composition bar", corners(*bar, 200, 16)}}) {
        const auto& [cutCorner, squareCorner] = pixels;
        // White: the window's own clear colour, or the light card colour the core cell covers its corners in.
        EXPECT_EQ(cutCorner, QColor(Qt::white)) << what;
        // The top-right corner must be coloured. Without this check a view that drew nothing would
        // pass, as its cut corner would be white too.
        EXPECT_NE(squareCorner, QColor(Qt::white)) << what;
    }
}

TEST(CoreCellView, EachFrameOfTheFillsSpringDrawsAWholePixel) {
    const QVariantMap idle{{"tintName", "blue"}, {"fillHeight", 10}, {"outlineOpacity", 0.2}, {"tooltip", ""}};
    auto cell = render("CoreCell.qml", idle);
    ASSERT_EQ(cell->window->status(), QQuickView::Ready) << cell->warnings.join('\n').toStdString();
    auto* fill = cell->window->rootObject()->findChild<QQuickItem*>("fill");
    ASSERT_TRUE(fill);
    QList<qreal> drawn;
    // The height is noted once per presented frame, so the list holds what was drawn and leaves
    // out values the spring passed through between frames.
    QObject::connect(cell->window.get(), &QQuickWindow::frameSwapped, [&] { drawn.append(fill->height()); });
    // A target with a fraction is chosen on purpose: a fill that followed the spring directly
    // would end at 80.4, while a whole-pixel one must end at 80.
    cell->window->rootObject()->setProperty("fillHeight", 80.4);
    settle(1200);
    ASSERT_GE(drawn.size(), 3); // the spring does run
    for (qreal h : drawn) EXPECT_EQ(h, std::round(h));
    // The spring's tail, which moves by less than a pixel, draws no frames: at most one frame repeats the
    // one before it (one drawn for the window's own sake on a loaded machine), and the last is the target
    // to the pixel.
    int repeats = 0;
    // Counts neighbouring frames of equal height: 10, 46, 80, 80 gives one repeat. The bool from
    // the comparison adds 0 or 1.
    for (qsizetype i = 1; i < drawn.size(); ++i) repeats += drawn[i] == drawn[i - 1];
    EXPECT_LE(repeats, 1) << drawn.size() << " frames";
    EXPECT_EQ(drawn.last(), 80);
}

TEST(SectionViewsLive, CPUPanelFollowsPassesThatArriveAfterItIsShown) {
    // Declared before the view, so the panel bound to it is destroyed first. Its passes start
    // after the panel is shown, so the figures can get there only through change signals.
    kestrova::core::SystemMonitor fresh;
    auto r = render("CPUActivityPanel.qml", {{"monitor", QVariant::fromValue<QObject*>(&fresh)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    QSignalSpy finished(&fresh, &kestrova::core::SystemMonitor::passFinished);
    // A sweep that ends before its continuation is attached finishes the pass inside refresh().
    for (int pass = 1; pass <= 2; ++pass) {
        fresh.refresh();
        // The count is looked at first because wait() waits for a further signal: if the pass had
        // already ended inside refresh(), waiting would run into the timeout. Comparing with
        // `pass` keeps the first pass's signal from being taken for the second.
        ASSERT_TRUE(finished.count() >= pass || finished.wait(15000));
    }
    settle(200);
    auto* busy = r->window->rootObject()->findChild<QQuickItem*>("coresBusy");
    auto* load = r->window->rootObject()->findChild<QQuickItem*>("loadValue");
    ASSERT_TRUE(busy && load);
    // Shown as busy cores over all cores, such as "3/8". Both numbers are worked out from the
    // monitor's present state, which no longer changes once the second pass has ended.
    EXPECT_EQ(busy->property("value").toString(),
              QString("%1/%2").arg(kestrova::overview::cpuActivity::busyCores(fresh.cores())).arg(fresh.cores().size()));
    EXPECT_EQ(load->property("text").toString(), QString::asprintf("%.1f%%", fresh.snapshot().totalCPU));
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();
}

// A panel shown before the first pass must follow the composition that pass publishes.
TEST(SectionViewsLive, MemoryPanelFollowsTheCompositionOfLaterPasses) {
    kestrova::core::SystemMonitor fresh;
    auto r = render("MemoryActivityPanel.qml", {{"monitor", QVariant::fromValue<QObject*>(&fresh)}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    QSignalSpy finished(&fresh, &kestrova::core::SystemMonitor::passFinished);
    fresh.refresh();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(15000));
    settle(100);
    // Found by type and not by name, which relies on the panel holding a single model of this
    // kind.
    auto* figures = r->window->rootObject()->findChild<kestrova::overview::MemoryActivityModel*>();
    ASSERT_TRUE(figures);
    const QVariantList parts = figures->parts();
    ASSERT_FALSE(parts.isEmpty());
    // Stays empty when no part matches, and the assertion after the loop turns that into a failure
    // before the text is compared.
    QVariantMap cached;
    for (const QVariant& p : parts)
        if (p.toMap().value("part") == kestrova::overview::memoryPartRawValue(
                                           kestrova::overview::MemoryCompositionPart::cachedFiles))
            cached = p.toMap();
    ASSERT_FALSE(cached.isEmpty());
    // A machine with no cached files at all would leave nothing meaningful to compare, so that
    // case stops here with its own message.
    ASSERT_GT(fresh.memoryComposition().cachedFilesBytes, 0u);
    EXPECT_EQ(cached.value("bytesText").toString(),
              kestrova::core::formatMemoryBytes(fresh.memoryComposition().cachedFilesBytes));
}

namespace {

// Makes a sample whose start time follows from its pid: pid 8 starts at 80. Tests rely on this to
// check that a quit request carries the start time of the right process. The command repeats the
// name unless a test overwrites it.
kestrova::core::ProcessSample row(qint32 pid, quint64 memory, const QString& name = QStringLiteral("p")) {
    kestrova::core::ProcessSample p;
    p.id = pid;
    p.name = name;
    p.command = name;
    p.memoryBytes = memory;
    p.startTime = quint64(pid) * 10;
    return p;
}

// Processes 1 to count, each using less memory than the one before, so the table lists them in pid order.
QList<kestrova::core::ProcessSample> rowsByMemory(qint32 count) {
    QList<kestrova::core::ProcessSample> rows;
    // Pid 1 gets 999 bytes and pid 300 gets 700. The count must not exceed 1000: from pid 1001 on
    // the difference is negative and would wrap to a huge unsigned value, putting that row first.
    for (qint32 pid = 1; pid <= count; ++pid) rows.append(row(pid, quint64(1000 - pid)));
    return rows;
}

// The Memory section with rows the test hands in (no sampler: nothing else touches the table).
struct StandaloneTable {
    // Loads the view without a monitor and looks up the two items the tests work with. Both
    // pointers belong to the window's object tree and are valid as long as `r` is; tests assert on
    // them before use.
    StandaloneTable() : r(render("ProcessesView.qml", {{"resource", "memory"}})) {
        model = r->window->rootObject()->findChild<ProcessTableModel*>("processModel");
        list = r->window->rootObject()->findChild<QQuickItem*>("processList");
    }
    std::unique_ptr<Rendered> r;
    ProcessTableModel* model = nullptr;
    QQuickItem* list = nullptr;
};

} // namespace

TEST(ProcessTableView, ScrollPositionStaysAcrossPasses) {
    StandaloneTable t;
    ASSERT_TRUE(t.model && t.list) << t.r->warnings.join('\n').toStdString();
    QList<kestrova::core::ProcessSample> rows = rowsByMemory(300);
    t.model->setProcesses(rows);
    settle(50);
    t.list->setProperty("contentY", 150 * 24); // row 150 at the top, far below the fold
    settle(50);
    // Read back and not assumed, because a list that was too short or not yet laid out would have
    // moved the view elsewhere.
    const qreal scrolled = t.list->property("contentY").toReal();
    ASSERT_GT(scrolled, 100 * 24);
    // Returns the pid of the row at the upper edge, or -1 if no row is there. itemAt() takes
    // content coordinates, so contentY is added, and the extra 2 pixels keep the point off the
    // border between two rows.
    const auto pidAtTop = [&] {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(t.list, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(qreal, 30),
                                  Q_ARG(qreal, t.list->property("contentY").toReal() + 2));
        return item ? item->property("pid").toInt() : -1;
    };
    const int top = pidAtTop();
    ASSERT_GT(top, 100);

    // Passes with rows added, removed and moving, below the fold and above it.
    for (int pass = 0; pass < 4; ++pass) {
        // These are indices into the test's own list, which stays in insertion order while the
        // model sorts for display. Pass 0 removes pid 261 and pass 1 removes pid 260. Pids 21 to
        // 24 drop one by one to 2 bytes, below the newcomers with 5. Index 250 remains pid 251
        // throughout, as removals happen after it.
        rows.removeAt(260 - pass);       // one below the fold ends
        rows.append(row(400 + pass, 5)); // one starts at the bottom
        rows[20 + pass].memoryBytes = 2; // one above the fold drops to the bottom
        rows[250].cpu = pass;            // and one changes its figures only
        t.model->setProcesses(rows);
        settle(50);
        // The view stays where it was and so do the rows in it; a row leaving from above moves the
        // content's origin, not what is on screen.
        EXPECT_EQ(t.list->property("contentY").toReal(), scrolled) << "pass " << pass;
        EXPECT_EQ(pidAtTop(), top) << "pass " << pass;
    }
    EXPECT_TRUE(t.r->warnings.isEmpty()) << t.r->warnings.join('\n').toStdString();
}

TEST(ProcessTableView, APassThatMovesRowsDrawsOneFrame) {
    StandaloneTable t;
    ASSERT_TRUE(t.model && t.list) << t.r->warnings.join('\n').toStdString();
    QList<kestrova::core::ProcessSample> rows = rowsByMemory(60);
    t.model->setProcesses(rows);
    // Lets the frames for the first filling and the window's appearance run out, so they are not
    // counted against a pass.
    settle(300);
    int frames = 0;
    QObject::connect(t.r->window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    // Rows that move, one that leaves and one that arrives: the view lays them out as the pass lands,
    // so the frame that shows them is the last; laid out while the window polished, it asked for one more.
    for (int pass = 0; pass < 3; ++pass) {
        // In pass 0, pids 3 and 11 trade their 997 and 989 bytes and so swap places. Together with
        // the removal and the newcomer at 990, all of it happens near the top, where the rows are
        // on screen and must be redrawn.
        std::swap(rows[2 + pass].memoryBytes, rows[10 + pass].memoryBytes);
        rows.removeAt(5);
        rows.append(row(100 + pass, 990));
        t.model->setProcesses(rows);
        frames = 0;
        settle(300);
        // Exactly one: a count of 0 would mean the change was not drawn, and 2 would mean that
        // layout went on after the first frame.
        EXPECT_EQ(frames, 1) << "pass " << pass;
    }
    EXPECT_TRUE(t.r->warnings.isEmpty()) << t.r->warnings.join('\n').toStdString();
}

TEST(ProcessTableView, TheRowMenuQuitsTheRightClickedProcessAsListed) {
    StandaloneTable t;
    ASSERT_TRUE(t.model && t.list) << t.r->warnings.join('\n').toStdString();
    // The memory figures put pid 8 in the middle. The right click then has to pick row 1, so a
    // menu that took the first or last row would be noticed.
    t.model->setProcesses({row(7, 300), row(8, 200), row(9, 100)});
    settle(50);
    QList<kestrova::core::ListedProcess> sent;
    // An empty optional means no refusal, so the flow has no message to show.
    t.model->quitFlow()->setQuitter([&](const QList<kestrova::core::ListedProcess>& processes, bool) {
        sent = processes;
        return std::optional<QString>();
    });
    QTest::mouseClick(t.r->window.get(), Qt::RightButton, Qt::NoModifier,
                      t.list->mapToScene(QPointF(30, 1 * 24 + 12)).toPoint());
    settle(50);
    auto* menu = t.r->window->rootObject()->findChild<QObject*>("rowMenu");
    ASSERT_TRUE(menu && menu->property("visible").toBool());
    QQuickItem* quit = nullptr;
    // Menu entries sit in a popup outside the root item, so the search starts from the window's
    // content item. The class is matched by name because QQuickMenuItem belongs to Qt's private
    // headers.
    for (auto* item : t.r->window->contentItem()->findChildren<QQuickItem*>())
        if (item->inherits("QQuickMenuItem") && item->property("text").toString() == "Quit") quit = item;
    ASSERT_TRUE(quit);
    QTest::mouseClick(t.r->window.get(), Qt::LeftButton, Qt::NoModifier,
                      quit->mapToScene(QPointF(quit->width() / 2, quit->height() / 2)).toPoint());
    // The request carries the pid with its start time, 8 * 10 = 80. The pair tells a process from
    // a later one that was given the same number.
    EXPECT_EQ(sent, (QList<kestrova::core::ListedProcess>{{8, 80}}));
}

namespace {

// The Text items under `root` that show exactly `text`, with the format each draws it in.
QList<int> formatsShowing(QQuickItem* root, const QString& text) {
    QList<int> formats;
    if (root->inherits("QQuickText") && root->isVisible() && root->property("text").toString() == text)
        formats.append(root->property("textFormat").toInt());
    for (QQuickItem* child : root->childItems()) formats += formatsShowing(child, text);
    return formats;
}

} // namespace

TEST(PlainText, NamesCommandsAndTitlesFromOutsideShowAsTheirCharacters) {
    // The name and the command are valid markup. A Text item left to detect the format by itself
    // would turn the name bold and try to load the command's image, and the characters would not
    // appear as typed.
    const QString name = QStringLiteral("<b>x</b>");
    const QString command = QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\">");
    const int plain = 0; // Text.PlainText

    StandaloneTable t;
    ASSERT_TRUE(t.model && t.list) << t.r->warnings.join('\n').toStdString();
    auto sample = row(5, 100, name);
    sample.command = command;
    t.model->setProcesses({sample});
    // Opens the confirmation, whose title contains the process name. Nothing confirms it, so no
    // process is signalled.
    t.model->requestForceQuit({sample.listed()});
    settle(100);
    EXPECT_EQ(formatsShowing(t.list, name), QList<int>{plain});
    EXPECT_EQ(formatsShowing(t.list, command), QList<int>{plain});
    auto* dialog = t.r->window->rootObject()->findChild<QObject*>("forceQuitDialog");
    ASSERT_TRUE(dialog && dialog->property("visible").toBool());
    // The dialog's title is drawn by its header item, so the format has to be read there and not
    // from the dialog.
    auto* header = dialog->property("header").value<QQuickItem*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->property("text").toString(), "Force quit " + name + "?");
    EXPECT_EQ(header->property("textFormat").toInt(), plain);

    kestrova::overview::TopAppsRow app;
    app.id = name;
    app.name = name;
    app.detail = command;
    app.value = "1.0%";
    auto apps = render("TopAppsList.qml", {{"rows", QVariantList{QVariant::fromValue(app)}}});
    ASSERT_EQ(apps->window->status(), QQuickView::Ready) << apps->warnings.join('\n').toStdString();
    EXPECT_EQ(formatsShowing(apps->window->rootObject(), name), QList<int>{plain});
    EXPECT_EQ(formatsShowing(apps->window->rootObject(), command), QList<int>{plain});
    EXPECT_TRUE(apps->warnings.isEmpty()) << apps->warnings.join('\n').toStdString();
}

TEST(TopAppsView, AnOpenRowMenuKeepsItsTargetWhileItsRowMovesOrLeaves) {
    // Each row has one pid and a start time of ten times that pid, so the row that reaches the
    // quit signal can be told by its numbers.
    const auto app = [](const QString& id, qint32 pid) {
        kestrova::overview::TopAppsRow r;
        r.id = id;
        r.name = id;
        r.value = "1.0%";
        r.pids = {pid};
        r.startTimes = {quint64(pid) * 10};
        return QVariant::fromValue(r);
    };
    auto t = render("TopAppsList.qml", {{"rows", QVariantList{app("a", 1), app("b", 2), app("c", 3)}},
                                        {"canQuit", true}});
    ASSERT_EQ(t->window->status(), QQuickView::Ready) << t->warnings.join('\n').toStdString();
    QObject* root = t->window->rootObject();
    auto* list = root->findChild<QQuickItem*>("rows");
    ASSERT_TRUE(list);
    QQuickItem* rowB = nullptr;
    // Delegates are children of the list's content item, in no promised order, so row "b" is found
    // by its name.
    for (auto* item : list->property("contentItem").value<QQuickItem*>()->childItems())
        if (item->property("name").toString() == "b") rowB = item;
    ASSERT_TRUE(rowB);
    QTest::mouseClick(t->window.get(), Qt::RightButton, Qt::NoModifier,
                      rowB->mapToScene(QPointF(30, rowB->height() / 2)).toPoint());
    settle(50);
    auto* menu = root->findChild<QObject*>("rowMenu");
    ASSERT_TRUE(menu && menu->property("visible").toBool());

    // Passes: the row moves to the bottom, then leaves the list; the menu stays open on it.
    root->setProperty("rows", QVariantList{app("c", 3), app("a", 1), app("b", 2)});
    settle(50);
    root->setProperty("rows", QVariantList{app("c", 3), app("a", 1)});
    settle(50);
    EXPECT_TRUE(menu->property("visible").toBool());
    // Row "b" is no longer in the list at this point, so the menu must hold its own copy of the
    // row and not an index or a reference to the delegate.
    EXPECT_EQ(menu->property("target").value<kestrova::overview::TopAppsRow>().id, "b");

    // The signal is declared in QML and has no C++ member to point to, so the spy names it by its
    // text signature.
    QSignalSpy quits(root, SIGNAL(quitRequested(QVariant, bool)));
    QQuickItem* quit = nullptr;
    for (auto* item : t->window->contentItem()->findChildren<QQuickItem*>())
        if (item->inherits("QQuickMenuItem") && item->property("text").toString() == "Quit") quit = item;
    ASSERT_TRUE(quit);
    QTest::mouseClick(t->window.get(), Qt::LeftButton, Qt::NoModifier,
                      quit->mapToScene(QPointF(quit->width() / 2, quit->height() / 2)).toPoint());
    ASSERT_EQ(quits.count(), 1);
    // Unwrapped twice: the spy stores each argument as a QVariant, and this signal's argument is
    // itself a QVariant that holds the row.
    const auto row = quits.at(0).at(0).value<QVariant>().value<kestrova::overview::TopAppsRow>();
    EXPECT_EQ(row.pids, QList<qint32>{2});
    EXPECT_EQ(row.startTimes, QList<quint64>{20});
    EXPECT_FALSE(quits.at(0).at(1).toBool());
    EXPECT_TRUE(t->warnings.isEmpty()) << t->warnings.join('\n').toStdString();
}

TEST(ProcessRowActions, CopyPIDPutsTheDecimalTextOnTheClipboard) {
    ProcessTableModel model;
    // A four-digit number is used because a locale-aware conversion could slip in a grouping mark,
    // as in "4,242".
    model.copyPID(4242);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4242");
}

TEST(CoreWorkView, RowsStayWithTheirProcessWhenTheRanksChange) {
    // Builds the map that one row of the list reads, with the percentage derived from the
    // fraction: 0.5 gives "50%".
    const auto row = [](int id, const char* name, double fraction) {
        return QVariantMap{{"id", id}, {"name", name}, {"bundleURL", QString()}, {"fraction", fraction},
                           {"percentText", QString::number(fraction * 100) + "%"}, {"tooltip", name}};
    };
    auto r = render("CoreWorkList.qml", {{"rows", QVariantList{row(10, "build", 1.0), row(20, "editor", 0.5)}}});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    // Searches depth first for the item whose `modelData` carries the name, and gives null when
    // there is none. It reads the data each time, so after a change it finds the item that shows
    // the process now.
    const std::function<QQuickItem*(QQuickItem*, const QString&)> rowIn = [&](QQuickItem* in, const QString& name) {
        for (auto* item : in->childItems()) {
            if (item->property("modelData").toMap().value("name").toString() == name) return item;
            if (auto* found = rowIn(item, name)) return found;
        }
        // The cast is needed because the lambda declares no return type: a bare nullptr would have
        // a different type from the other returns, and deduction would fail.
        return static_cast<QQuickItem*>(nullptr);
    };
    const auto rowOf = [&](const QString& name) { return rowIn(r->window->rootObject(), name); };
    QQuickItem* build = rowOf("build");
    QQuickItem* editor = rowOf("editor");
    ASSERT_TRUE(build && editor);
    const qreal buildY = build->y();
    const qreal editorY = editor->y();

    // The editor now asks the most: both rows swap places, each with its own process.
    r->window->rootObject()->setProperty("rows", QVariantList{row(20, "editor", 1.0), row(10, "build", 0.3)});
    settle(100);
    // The same pointer as before means that the row was moved and not rebuilt. The position checks
    // after it show that the two really traded places.
    EXPECT_EQ(rowOf("build"), build);
    EXPECT_EQ(rowOf("editor"), editor);
    EXPECT_EQ(editor->y(), buildY);
    EXPECT_EQ(build->y(), editorY);
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();
}

TEST(CoreWorkView, RowsThatLeaveAreNotMeasuredAgainWhenTheWindowResizesBeforeTheNextFrame) {
    // The list as the Cores section holds it: in a class column of a card, under the page's column.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile host(dir.filePath("Host.qml"));
    ASSERT_TRUE(host.open(QIODevice::WriteOnly));
    // The page is written to a file because the nesting matters here: two columns each hold the
    // full list inside layouts within layouts, so one removal affects several layouts that are
    // still waiting to be polished.
    host.write(R"(import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview
Item {
    id: host
    property var rows: []
    property var legend: []
    ColumnLayout {
        width: parent.width
        SectionCard {
            title: "Work"
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                Repeater {
                    model: 2
                    delegate: ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        CoreWorkList { rows: host.rows; Layout.fillWidth: true }
                    }
                }
            }
            RowLayout {
                LayoutRepeater { model: host.legend; delegate: Text { required property string modelData; text: modelData } }
            }
        }
    }
}
)");
    // Closing writes out what is still buffered, so the engine reads the complete file.
    host.close();
    // Makes rows with consecutive ids: rows(4, 5) gives 4 to 8. The first id must be at least 1,
    // because both the fraction and the percentage divide by it; id 8 gives 100 / 8 = 12 in whole
    // numbers.
    const auto rows = [](int first, int count) {
        QVariantList list;
        for (int id = first; id < first + count; ++id)
            list.append(QVariantMap{{"id", id}, {"name", QStringLiteral("p%1").arg(id)}, {"bundleURL", QString()},
                                    {"fraction", 1.0 / id}, {"percentText", QStringLiteral("%1%").arg(100 / id)},
                                    {"tooltip", QString()}});
        return list;
    };
    auto r = render(QUrl::fromLocalFile(host.fileName()), {});
    ASSERT_EQ(r->window->status(), QQuickView::Ready) << r->warnings.join('\n').toStdString();
    auto* root = r->window->rootObject();
    const QStringList legend{"User", "System", "Nice"};
    root->setProperty("rows", rows(1, 5));
    root->setProperty("legend", legend);
    settle(200);

    // Rows leave (fewer rows; as many rows, other processes; a legend list replaced whole), the event
    // loop deletes them, and the window is resized before the layouts polish again. The layouts must
    // not measure the deleted rows.
    const QList<std::pair<QVariantList, QStringList>> changes{
        {rows(1, 2), legend.mid(0, 2)}, {rows(1, 5), legend}, {rows(4, 5), legend.mid(1)}, {rows(1, 5), legend}};
    // Starting from ids 1 to 5, the steps shrink the list to 1 and 2, grow it back, replace it
    // with 4 to 8 so that 1 to 3 leave at an unchanged length, and restore it.
    for (const auto& [nextRows, nextLegend] : changes) {
        root->setProperty("rows", nextRows);
        root->setProperty("legend", nextLegend);
        // Carries out the pending deletions without running the rest of the event loop. The order
        // is the point of the test: the removed rows are gone before the resize makes the layouts
        // measure, and no polish has come in between.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Changes the width at every step, since setting the same width again would trigger no
        // layout: the root starts at 1000, then goes to 900, 700, 900 and 700.
        root->setWidth(root->width() == 900 ? 700 : 900);
        settle(50);
    }
    // A layout that touched a deleted row would report it as a QML warning during one of the
    // settles above, if it did not crash outright.
    EXPECT_TRUE(r->warnings.isEmpty()) << r->warnings.join('\n').toStdString();
}

#include "SectionViews_guitest.moc"
