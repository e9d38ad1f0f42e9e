// Usage: cleanup_bench [folder] — the tree is made under `folder` (default: the current folder) once and
// kept for later runs; it must be on a disk filesystem, not /tmp, or every entry grades as scratch space.

#include "cleanup/CacheManager.h"
#include "platform/Port.h"
#include "platform/Spawner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>

using namespace kestrova;

namespace {

// Together these make 199,000 files in folders and 1000 beside them, 201,000 entries with the
// folders. A finished tree is not rebuilt when a number here changes; delete it first.
constexpr int folders = 1000;
constexpr int filesPerFolder = 199;
constexpr int plainFiles = 1000;
// An odd count makes the median one of the measured runs.
constexpr int runs = 5;

// The real spawner, counting the du children it starts.
class CountingSpawner final : public platform::Spawner {
public:
    std::shared_ptr<platform::Spawner> real = platform::Spawner::makeDefault();
    // Atomic, so that starts from several threads at once are all counted.
    std::atomic<int> du{0};
    bool isExecutable(const QString& path) const override { return real->isExecutable(path); }
    platform::SpawnResult spawn(const QString& path, const QStringList& args) override {
        // Matches a full path such as /usr/bin/du; a bare "du" has no slash and is not counted.
        if (path.endsWith(QLatin1String("/du"))) ++du;
        return real->spawn(path, args);
    }
    // Counts as spawn does, so a du started through either call is included.
    platform::SpawnResult spawnWithStandardError(const QString& path, const QStringList& args) override {
        if (path.endsWith(QLatin1String("/du"))) ++du;
        return real->spawnWithStandardError(path, args);
    }
};

// Returns at once if the marker file exists. Otherwise whatever an interrupted run left is removed
// and the tree is made from nothing.
bool makeTree(const QString& cache) {
    if (QFile::exists(cache + QStringLiteral("/.complete"))) return true;
    QDir(cache).removeRecursively();
    for (int f = 0; f < folders; ++f) {
        const QString dir = cache + QStringLiteral("/app-%1").arg(f, 4, 10, QLatin1Char('0'));
        if (!QDir().mkpath(dir)) return false;
        for (int i = 0; i < filesPerFolder; ++i) {
            QFile file(dir + QStringLiteral("/entry-%1").arg(i));
            if (!file.open(QIODevice::WriteOnly)) return false;
            // A few bytes in one file in ten: the rest take no blocks, so the tree stays small on disk.
            if (i % 10 == 0) file.write("x");
        }
    }
    for (int p = 0; p < plainFiles; ++p) {
        QFile file(cache + QStringLiteral("/file-%1.bin").arg(p, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QByteArray(512, 'x'));
    }
    // The marker must come last: a failure above returns without it, so the next run starts over
    // instead of measuring a partial tree.
    QFile done(cache + QStringLiteral("/.complete"));
    return done.open(QIODevice::WriteOnly);
}

// Sorts its own copy, leaving the caller's list in run order. The list must not be empty; an even
// count gives the upper of the two middle values, so 1, 2, 3, 4 gives 3.
template <class T>
T median(QList<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString base = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath())
                             .absoluteFilePath(QStringLiteral("cleanup-bench-home"));
    const QString cache = base + QStringLiteral("/.cache");
    std::printf("tree under %s\n", qPrintable(base));
    if (!makeTree(cache)) {
        std::fprintf(stderr, "could not make the tree\n");
        return 1;
    }
    // The system cache and temporary locations point at these empty folders, so the machine's own
    // files there do not enter the figures.
    for (const char* dir : {"empty-var-cache", "empty-tmp"}) QDir().mkpath(base + QLatin1Char('/') + QLatin1String(dir));

    auto spawner = std::make_shared<CountingSpawner>();
    platform::ScopedPort<platform::Spawner> counting(spawner);
    cleanup::CacheManager manager;
    cleanup::CacheLocations locations;
    locations.home = base;
    locations.cacheHome = cache;
    locations.systemCache = base + QStringLiteral("/empty-var-cache");
    locations.tempDir = base + QStringLiteral("/empty-tmp");
    locations.tempFolders = {locations.tempDir};
    // The locations are captured by value, so the callback does not depend on the local variable.
    manager.setLocations([locations] { return locations; });

    QList<qint64> walls;
    QList<int> duCounts;
    QList<double> stalls;
    for (int run = 0; run < runs; ++run) {
        spawner->du = 0;
        // The probe: a 1 ms timer on the main thread; the longest gap past its interval is the stall.
        QElapsedTimer probe;
        qint64 last = 0;
        double worst = 0;
        QTimer tick;
        // The default coarse timer may shift its ticks, which would blur gaps of a few
        // milliseconds.
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = probe.nsecsElapsed();
            // Nanoseconds become milliseconds, less the 1 ms interval: ticks 18.5 ms apart count
            // as a stall of 17.5 ms.
            worst = std::max(worst, double(now - last) / 1e6 - 1.0);
            last = now;
        });
        QElapsedTimer wall;
        wall.start();
        // The clocks and the timer start before scan is called, so work it does on this thread
        // before returning shows up as a late first tick.
        probe.start();
        tick.start();
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        // Connected before setFuture, so the finished signal cannot be missed. The local loop
        // delivers both that signal and the ticks.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(manager.scan(false));
        if (!watcher.isFinished()) loop.exec();
        tick.stop();
        walls << wall.elapsed();
        duCounts << spawner->du;
        stalls << worst;
        std::printf("run %d: %lld ms, %d du, longest stall %.2f ms, %lld items\n", run + 1, walls.last(),
                    duCounts.last(), stalls.last(), qint64(manager.items().size()));
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in KiB, so 204800 prints as 200 MiB. It is the peak of the whole
    // process, over all runs.
    std::printf("median: wall %lld ms, du processes %d, longest main-thread stall %.2f ms (aim < 16), peak RSS %ld MiB\n",
                median(walls), median(duCounts), median(stalls), usage.ru_maxrss / 1024);
    // The stall aim is only printed; missing it does not change the exit status.
    return 0;
}
