// Cost of the tracer's hot paths: `FlowTracer::compute` over a machine's worth of processes (linear in
// processes plus network entries), `drawFlows` for one canvas frame (at most 30 a second while something
// flows, none otherwise), and one frame of moving dots as a software-rendered window shows it.
#include "tracer/FlowCanvasGeometry.h"
#include "tracer/FlowTracer.h"
#include "tracer/TracerFlowCanvas.h"
#include "core/SystemMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "network/NetworkMonitor.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

using namespace kestrova;
using namespace kestrova::tracer;

namespace {

FlowTracer::Inputs inputs(int processes) {
    FlowTracer::Inputs in;
    in.processes.reserve(processes);
    for (int i = 0; i < processes; ++i) {
        core::ProcessSample p;
        p.id = 1000 + i;
        p.name = QStringLiteral("proc-%1").arg(i % 150); // about 150 applications
        if (i % 3 == 0) p.bundleURL = QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i % 40));
        p.cpu = (i % 17) * 0.7;
        p.memoryBytes = quint64(i % 97) << 20;
        in.processes.append(p);
        if (i % 2 == 0) in.diskRates.insert(p.id, {double(i % 13) * 10'000, double(i % 7) * 20'000});
    }
    for (int i = 0; i < 200; ++i) {
        core::NetworkProcess e;
        e.name = QStringLiteral("net-%1").arg(i);
        e.pid = i % 4 == 0 ? 500'000 + i : 1000 + (i * 7) % processes; // a quarter are network-only
        e.rateIn = 2'000 + i * 10;
        e.rateOut = 500;
        in.networkProcesses.append(e);
    }
    in.snapshot.totalCPU = 35;
    in.snapshot.usedMemoryBytes = 12ULL << 30;
    in.snapshot.totalMemoryBytes = 32ULL << 30;
    return in;
}

core::AppIdentityValue stubIdentity(qint32, const QString& name) { return {name, std::nullopt}; }

void BM_Compute(benchmark::State& state) {
    const FlowTracer::Inputs in = inputs(int(state.range(0)));
    for (auto _ : state) {
        auto result = FlowTracer::compute(in, stubIdentity);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Compute)->Arg(300)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The layer given by the argument (all of them, the grid and ribbons beneath the moving dots, or the
// boxes above them).
void BM_CanvasFrame(benchmark::State& state) {
    const auto layers = unsigned(state.range(0));
    canvas::Frame frame;
    for (int i = 0; i < 8; ++i) {
        const QString id = QStringLiteral("app-%1").arg(i);
        frame.apps.append({id, id, std::nullopt,
                           {{i + 1, id, 20.0 + i * 10, quint64(i + 1) << 28, 1e6 * (i + 1), 5e5, 2e5, 4e5 * (i % 2)}}});
    }
    frame.totals = {400, 8ULL << 30, 32ULL << 30, 2e7, 1e7, 2e6, 2e6};
    frame.mode = TraceMode::all;
    canvas::Palette palette;
    palette.cpu = Qt::blue;
    palette.memory = QColor(160, 80, 200);
    palette.disk = QColor(255, 150, 0);
    palette.network = palette.green = Qt::green;
    palette.gray = Qt::gray;
    palette.accent = Qt::blue;
    palette.primary = Qt::black;
    palette.secondary = Qt::darkGray;
    QImage image(1100, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        frame.clock += 1.0 / 30;
        canvas::drawFlows(painter, frame, palette, QSizeF(1100, 700), layers);
    }
}
BENCHMARK(BM_CanvasFrame)
    ->Arg(canvas::kAllLayers)
    ->Arg(canvas::kBelowDots)
    ->Arg(canvas::kAboveDots)
    ->Unit(benchmark::kMillisecond);

// One frame of the canvas alone in a 1100×700 window while eight applications flow: the dots' nodes moved
// and the window's scene drawn by the software renderer. Processor time of the whole process, so the raster
// engine's helper threads count too.
void BM_CanvasWindowFrame(benchmark::State& state) {
    core::SystemMonitor monitor;
    network::NetworkMonitor network;
    disks::DiskIOMonitor diskIO;
    FlowTracer tracer{monitor, network, diskIO};
    QList<TraceApp> apps;
    for (int i = 0; i < 8; ++i) {
        const QString id = QStringLiteral("app-%1").arg(i);
        apps.append({id, id, std::nullopt,
                     {{i + 1, id, 20.0 + i * 10, quint64(i + 1) << 28, 1e6 * (i + 1), 5e5, 2e5, 4e5 * (i % 2)}}});
    }
    const TraceTotals totals{400, 8ULL << 30, 32ULL << 30, 2e7, 1e7, 2e6, 2e6};
    tracer.computeOverride = [apps, totals](const FlowTracer::Inputs&) { return FlowTracer::Computation{apps, totals, 0}; };
    QQuickWindow window;
    auto* canvas = new TracerFlowCanvas(window.contentItem());
    canvas->setSize(QSizeF(1100, 700));
    canvas->setTracer(&tracer);
    window.resize(1100, 700);
    window.show();
    QEventLoop loop;
    QObject::connect(&tracer, &FlowTracer::published, &loop, &QEventLoop::quit);
    tracer.refresh();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(&tracer, nullptr, &loop, nullptr);
    if (!canvas->animating()) {
        state.SkipWithError("the canvas does not animate");
        return;
    }
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    for (int i = 0; i < 5; ++i) loop.exec(); // the first frames paint every layer
    for (auto _ : state) loop.exec();
}
BENCHMARK(BM_CanvasWindowFrame)->MeasureProcessCPUTime()->Iterations(90)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The renderer the dashboard draws with.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv); // fonts and windows need one
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
