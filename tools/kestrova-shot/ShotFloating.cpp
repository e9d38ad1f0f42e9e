#include "ShotFloating.h"

#include "app/AppServices.h"
#include "app/dashboard/FloatingPanelHost.h"
#include "benchmark/BenchmarkEngine.h"
#include "core/MonitorCoordinator.h"
#include "core/MonitorSurface.h"
#include "core/UserDefaults.h"

#include <QEventLoop>
#include <QPainter>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <functional>

namespace kestrova::shot {
namespace {

// What a benchmark page is doing when it is shot: a step on the page once it shows, and the wait after it.
struct PanelAct {
    // The first argument is the object in the benchmark page's `model` property, not the page item
    // itself.
    std::function<void(QObject* page, app::AppServices& services)> act;
    // Milliseconds to wait after `act`. The wait also runs when the page or its model was not
    // found, and it is not used without an `act`.
    int settleMs = 0;
    // A step on the monitor view itself (the panel's root item) before each frame.
    std::function<void(QObject* view)> onView;
};

// Shoots one window at several sizes, resizing it between grabs. With no host window the result is
// a null image.
QImage renderPanel(const QString& page, const QList<QSize>& sizes, ShotOptions& options, const PanelAct& step = {}) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // The page is picked through the stored default, so it has to be written before the host is
    // built below.
    defaults.setValue(QStringLiteral("floatingPage"), page);
    app::AppServices& services = app::AppServices::shared();
    services.start();
    // The panel asks for monitor samples on any page but the benchmark one.
    services.coordinator().setDemand(core::MonitorSurface::floatingPanel, page != QLatin1String("benchmark"));
    services.coordinator().refreshWindowVisibility();
    services.coordinator().scheduleApply();
    app::FloatingPanelHost host(services, nullptr, [&options](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) options.qmlWarnings.append(w.toString());
    });
    QQuickWindow* window = host.quickWindow();
    if (!window) return {};
    host.setGround(0.88, true);

    QList<QImage> parts;
    bool first = true;
    // A --size renders that one size in place of the page's own.
    for (const QSize& size : options.size.isValid() ? QList<QSize>{options.size} : sizes) {
        window->resize(size);
        host.present();
        // The first frame waits for the monitors' first samples.
        settle(first ? 3500 : 800);
        // Runs for each size, so with two sizes the grabs come after about 3500 + 900 ms and 800 +
        // 900 ms.
        if (step.onView) {
            if (QObject* view = window->findChild<QObject*>(QStringLiteral("floatingMonitorView"))) step.onView(view);
            settle(900); // past the row's entrance
        }
        // A run is started once, at the first size; later sizes would show the same run further
        // on.
        if (first && step.act) {
            QObject* benchmarkPage = window->findChild<QObject*>(QStringLiteral("benchmarkPage"));
            QObject* controller = benchmarkPage ? benchmarkPage->property("model").value<QObject*>() : nullptr;
            if (controller) step.act(controller, services);
            settle(step.settleMs);
        }
        first = false;
        parts.append(window->grabWindow());
    }
    if (options.inspect) options.inspect(window);
    if (step.act) {
        // Cancelling only asks the run to end. Waiting through settle() keeps the event loop
        // turning until the engine reports that it has stopped, so no run is left for the next
        // page.
        services.benchmarks().cancelRun();
        while (services.benchmarks().isRunning()) settle(50);
    }
    host.orderOut();
    services.stopAllMonitors();

    // A desktop-like backdrop, so the ground's translucency reads.
    return sideBySide(parts, QColor(58, 86, 120));
}

// A stand-in suite with a plausible spread of scores: `finish` kinds end at once, then it waits for Stop.
// The shots show the page's states, not this machine's speed.
benchmark::BenchmarkEngine::SuiteRunner shotSuite(qsizetype finish) {
    // `finish` is captured by value because the runner outlives this call. With 7 of 12 kinds,
    // indexes 0 to 6 give results, index 7 is announced without one, and the loop then polls for
    // the cancel every 20 ms and returns the seven results.
    return [finish](const QList<benchmark::BenchmarkKind>& kinds, std::int64_t, const benchmark::BenchmarkCancellation& c,
                    const benchmark::BenchmarkProgress& progress) {
        QList<benchmark::BenchmarkResult> out;
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            if (i >= finish) {
                progress(benchmark::title(kinds[i]), std::nullopt, i, kinds.size());
                while (!c.cancelled()) QThread::msleep(20);
            }
            if (c.cancelled()) break;
            const auto kind = kinds[i];
            // Scores cycle through 900, 970, 1040, 1110 and 1180.
            const double score = 900 + 70 * double(i % 5);
            benchmark::BenchmarkResult r;
            r.kind = kind;
            // The reference counts as 1000 points. Latency is better when lower, so its ratio is
            // inverted: a score of 900 gives about 1.11 times the reference for latency and 0.9
            // times for the others.
            r.value = kind == benchmark::BenchmarkKind::memoryLatency ? benchmark::reference(kind) * 1000 / score
                                                                      : benchmark::reference(kind) * score / 1000;
            r.repetitions = 3;
            r.spread = 0.02;
            r.seconds = 1.2;
            out.append(r);
            progress(benchmark::title(kind), r, i + 1, kinds.size());
        }
        return out;
    };
}

// The runner and the fuse properties are set before `arm` is invoked, so the run starts with them.
PanelAct benchmarkAct(bool fuse, qsizetype finish, int settleMs) {
    return {[fuse, finish](QObject* page, app::AppServices& services) {
                services.benchmarks().setSuiteRunner(shotSuite(finish));
                page->setProperty("fuseEnabled", fuse);
                page->setProperty("fuseSeconds", 5);
                QMetaObject::invokeMethod(page, "arm");
            },
            settleMs,
            {}};
}

} // namespace

QList<ShotPage> floatingPages() {
    return {{QStringLiteral("floating-panel"),
             QStringLiteral("the floating panel's monitor page: wide (480 × 460), default (320 × 400) and smallest (260 × 220)"),
             [](ShotOptions& o) {
                 return renderPanel(QStringLiteral("monitor"), {QSize(480, 460), QSize(320, 400), QSize(260, 220)}, o);
             }},
            {QStringLiteral("floating-panel-opacity"),
             QStringLiteral("the floating panel with its opacity row open: default (320 × 400) and smallest (260 × 220)"),
             [](ShotOptions& o) {
                 // Without an `act`, renderPanel skips both the benchmark step and the cancel at
                 // the end.
                 PanelAct open;
                 open.onView = [](QObject* view) { view->setProperty("showingOpacity", true); };
                 return renderPanel(QStringLiteral("monitor"), {QSize(320, 400), QSize(260, 220)}, o, open);
             }},
            {QStringLiteral("floating-panel-benchmark"), QStringLiteral("the floating panel on its benchmark page"),
             [](ShotOptions& o) { return renderPanel(QStringLiteral("benchmark"), {QSize(320, 400)}, o); }},
            {QStringLiteral("floating-panel-benchmark-fuse"), QStringLiteral("the benchmark page two seconds into a 5 s fuse"),
             [](ShotOptions& o) {
                 // The grab comes 2200 ms into the 5 s fuse, before it has burned down.
                 return renderPanel(QStringLiteral("benchmark"), {QSize(380, 720)}, o, benchmarkAct(true, 0, 2200));
             }},
            {QStringLiteral("floating-panel-benchmark-running"),
             QStringLiteral("the benchmark page during a run of a stand-in suite, seven of twelve tests done"),
             [](ShotOptions& o) {
                 return renderPanel(QStringLiteral("benchmark"), {QSize(380, 720)}, o, benchmarkAct(false, 7, 1500));
             }},
            {QStringLiteral("floating-panel-benchmark-result"),
             QStringLiteral("the benchmark page at rest after a run of a stand-in suite (narrow: compact sections)"),
             [](ShotOptions& o) {
                 // The suite ends by itself when there are at most twelve kinds; a thirteenth
                 // would wait for the cancel.
                 return renderPanel(QStringLiteral("benchmark"), {QSize(340, 900)}, o, benchmarkAct(false, 12, 1500));
             }}};
}

} // namespace kestrova::shot
