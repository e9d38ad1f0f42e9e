/*
 * Drives BenchmarkEngine with scripted suites instead of real measurements and checks what it
 * shows, stores and loads again. The engine calls the suite away from the test's thread and its
 * reports come back through the Qt event loop, so a test starts a run, may stop it, and pumps
 * events until the engine is idle before it reads any final state. The history file at
 * benchmarkHistoryURL() is the shared state: tests write it before loadHistory() and read it back
 * after a run. The tests outside the fixture cover sorting, folders that refuse the file, a kill
 * during a save and the engine's destruction during a run.
 */
#include "benchmark/BenchmarkEngine.h"
#include "benchmark/BenchmarkHistory.h"
#include "core/SystemMonitor.h"
#include "platform/AppPaths.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrova::benchmark;
using kestrova::platform::AppPaths;
using kestrova::platform::ScopedPort;
using kestrova::platform::fake::FakeAppPaths;

namespace {

BenchmarkResult valued(BenchmarkKind kind, double value) {
    BenchmarkResult r;
    r.kind = kind;
    r.value = value;
    r.repetitions = 3;
    r.seconds = 1.05;
    // The largest 64-bit value fits neither a signed 64-bit integer nor a double exactly, so a
    // checksum that took either path to the file and back would change.
    r.checksum = 0xFFFFFFFFFFFFFFFFull;
    return r;
}

// A higher day is a newer run. The id is random on each call, so tests that build a run again to
// compare it use its date, which depends on day alone.
BenchmarkRun storedRun(int day, const QList<BenchmarkResult>& results = {valued(BenchmarkKind::crypto, 19800)}) {
    BenchmarkRun run;
    run.id = QUuid::createUuid();
    run.date = QDateTime(QDate(2026, 1, 1).addDays(day), QTime(12, 0), Qt::UTC);
    run.conditions.chip = QStringLiteral("Test chip");
    run.conditions.coreLayout = QStringLiteral("4 cores");
    run.conditions.logicalCores = 4;
    run.conditions.optimisedBuild = true;
    run.results = results;
    return run;
}

// Oldest first: index i is dated i days after 1 January 2026, at noon UTC.
QList<BenchmarkRun> storedRuns(int count) {
    QList<BenchmarkRun> runs;
    for (int i = 0; i < count; ++i) runs.append(storedRun(i));
    return runs;
}

// A suite scripted by the test: what it returns, and optionally a wait for the Stop.
struct Suite {
    // Atomic because the runner counts on the engine's thread while the test reads the count from
    // its own.
    std::atomic<int> calls = 0;
    QList<BenchmarkKind> lastKinds;
    // By default each kind is reported twice, before it with no value and i done, after it with
    // its value and i + 1 done. The values are the reference values, so a kind run this way scores
    // 1000.
    std::function<QList<BenchmarkResult>(const QList<BenchmarkKind>&, const BenchmarkCancellation&, const BenchmarkProgress&)> body =
        [](const QList<BenchmarkKind>& kinds, const BenchmarkCancellation&, const BenchmarkProgress& progress) {
            QList<BenchmarkResult> out;
            for (qsizetype i = 0; i < kinds.size(); ++i) {
                progress(title(kinds[i]), std::nullopt, i, kinds.size());
                out.append(valued(kinds[i], reference(kinds[i])));
                progress(title(kinds[i]), out.last(), i + 1, kinds.size());
            }
            return out;
        };
    BenchmarkEngine::SuiteRunner runner() {
        // The lambda holds this Suite by pointer and looks up body when it is called. A test can
        // therefore replace body after SetUp has installed the runner, but the Suite must outlive
        // the engine.
        return [this](const QList<BenchmarkKind>& kinds, std::int64_t, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
            ++calls;
            lastKinds = kinds;
            return body(kinds, c, p);
        };
    }
};

// Waits on the flag the way the suite does: the run ends once the Stop arrives.
QList<BenchmarkResult> waitForStop(const BenchmarkCancellation& c, const BenchmarkProgress& progress, QList<BenchmarkResult> keep) {
    while (!c.cancelled()) QThread::msleep(2);
    // The done count matches the results kept, so the last report leaves the progress where the
    // stop found it: 0 of 12 with nothing kept, 1 of 12 with one value.
    progress(QStringLiteral("Cancelled"), std::nullopt, keep.size(), 12);
    return keep;
}

// The order of the members matters: the engine refers to the monitor and its runner points into
// the suite, so both are declared first and destroyed last.
struct EngineTest : ::testing::Test {
    kestrova::core::SystemMonitor monitor;
    Suite suite;
    BenchmarkEngine engine{monitor};
    QString url = benchmarkHistoryURL();

    void SetUp() override {
        engine.setSuiteRunner(suite.runner());
        // A fixed name keeps the run's conditions the same on any computer and lets a test
        // recognise it in the result.
        engine.setGpuNameSource([] { return std::optional<QString>(QStringLiteral("Test device")); });
    }
    void TearDown() override {
        // An assertion that fails leaves the test body early, perhaps with a suite still waiting
        // for its stop; without this cancel the wait below would use up its ten seconds.
        if (engine.isRunning()) engine.cancelRun();
        waitIdle();
    }
    void waitIdle() {
        // The end of a run reaches the engine as an event on this thread, so sleeping here would
        // never see it become idle. The time limit turns a hang into a failure, but the ASSERT
        // returns from this helper alone and the calling test goes on.
        QElapsedTimer t;
        t.start();
        while (engine.isRunning() && t.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(engine.isRunning());
    }
    void writeHistory(const QList<BenchmarkRun>& runs) { ASSERT_TRUE(saveBenchmarkHistory(runs, url)); }
    QList<BenchmarkRun> fileRuns() { return loadBenchmarkHistory(url).runs; }
};

} // namespace

TEST_F(EngineTest, RunsTheChosenKindsInKindOrder) {
    std::vector<double> progress;
    QObject::connect(&engine, &BenchmarkEngine::progressChanged, [&] { progress.push_back(engine.progress()); });
    // An empty list asks for all twelve kinds.
    engine.run({});
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(engine.stageTotal(), 12);
    EXPECT_TRUE(engine.canStop());
    waitIdle();
    EXPECT_EQ(suite.lastKinds, QList<BenchmarkKind>(allBenchmarkKinds.begin(), allBenchmarkKinds.end()));
    EXPECT_EQ(engine.stageResults().size(), 12);
    // The suite sends 24 reports, but the one before a kind repeats the fraction already reached
    // and signals nothing. With twelve changes left, index 5 is the sixth finished kind, 6 / 12.
    EXPECT_EQ(progress.size(), 12u); // the reset to 0 changed nothing; each kind steps it
    EXPECT_DOUBLE_EQ(progress[5], 6.0 / 12);
    EXPECT_DOUBLE_EQ(engine.progress(), 1);
    EXPECT_FALSE(engine.currentStage());
    EXPECT_FALSE(engine.cancellation());
    ASSERT_TRUE(engine.latest());
    EXPECT_EQ(engine.latest()->conditions.gpuName, QStringLiteral("Test device"));
    EXPECT_EQ(engine.latest()->results, engine.stageResults());

    // Asked for in reverse, so the list the suite receives shows that the engine does the
    // ordering.
    engine.run({BenchmarkKind::gpuCompute, BenchmarkKind::cpuIntegerSingle});
    waitIdle();
    EXPECT_EQ(suite.lastKinds, (QList<BenchmarkKind>{BenchmarkKind::cpuIntegerSingle, BenchmarkKind::gpuCompute}));
    EXPECT_EQ(engine.history().size(), 2);
}

TEST_F(EngineTest, ARunStartedDuringAnotherChangesNothing) {
    suite.body = [](const QList<BenchmarkKind>& kinds, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
        return waitForStop(c, p, {valued(kinds[0], 1)});
    };
    // This run holds until cancelRun(), so the two requests after it are certain to arrive while
    // it is active. Had either been accepted or queued, the stage total or the call count below
    // would be more than 1.
    engine.run({BenchmarkKind::crypto});
    engine.run({});
    engine.runKinds({QStringLiteral("memoryLatency")});
    EXPECT_EQ(engine.stageTotal(), 1);
    engine.cancelRun();
    waitIdle();
    EXPECT_EQ(suite.calls.load(), 1);
    // Names that are no kind never stand for "everything".
    engine.runKinds({QStringLiteral("warpDrive")});
    // run() reads an empty list as all kinds, so runKinds() must not pass one on after dropping
    // the names it does not know.
    EXPECT_FALSE(engine.isRunning());
}

TEST_F(EngineTest, AStopBeforeAnyValueKeepsTheHistory) {
    writeHistory({storedRun(1)});
    engine.loadHistory();
    // Taken from the loaded history, to show that a run stopped empty does not replace the result
    // on display.
    const auto before = engine.latest();
    bool recorded = false;
    engine.onRunRecorded = [&](std::optional<double>) { recorded = true; };
    suite.body = [](const QList<BenchmarkKind>&, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
        return waitForStop(c, p, {});
    };
    engine.run({});
    engine.cancelRun();
    waitIdle();
    EXPECT_FALSE(engine.currentStage());
    EXPECT_DOUBLE_EQ(engine.progress(), 0);
    EXPECT_EQ(engine.lastError(), QStringLiteral("Cancelled before any test finished."));
    EXPECT_EQ(engine.latest(), before);
    EXPECT_EQ(engine.history().size(), 1);
    EXPECT_FALSE(recorded);
}

TEST_F(EngineTest, AStoppedRunWithValuesIsShownButNotStored) {
    writeHistory({storedRun(1)});
    engine.loadHistory();
    bool recorded = false;
    engine.onRunRecorded = [&](std::optional<double>) { recorded = true; };
    suite.body = [](const QList<BenchmarkKind>&, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
        // One value is reported before the wait, and the same value is in the list returned after
        // the stop. The engine then has a partial result to show, with the progress at 1 / 12.
        p(QStringLiteral("Integer · 1 thread"), valued(BenchmarkKind::cpuIntegerSingle, 417), 1, 12);
        return waitForStop(c, p, {valued(BenchmarkKind::cpuIntegerSingle, 417)});
    };
    engine.run({});
    engine.cancelRun();
    waitIdle();
    EXPECT_EQ(engine.lastError(), QStringLiteral("Cancelled — partial results are shown but not saved to history."));
    EXPECT_DOUBLE_EQ(engine.progress(), 1.0 / 12);
    // latest() and history() part here: the partial run is the latest, while the history in memory
    // and on disk keeps its single stored run and the callback stays silent.
    ASSERT_TRUE(engine.latest());
    EXPECT_EQ(engine.latest()->results.size(), 1);
    EXPECT_EQ(engine.history().size(), 1);
    EXPECT_EQ(fileRuns().size(), 1);
    EXPECT_FALSE(recorded);

    // Loading again puts the newest stored run back in its place.
    engine.loadHistory();
    EXPECT_EQ(engine.latest(), engine.history().first());
}

TEST_F(EngineTest, ARunWithoutAnyValueLeavesNoTrace) {
    suite.body = [](const QList<BenchmarkKind>& kinds, const BenchmarkCancellation&, const BenchmarkProgress&) {
        QList<BenchmarkResult> out;
        for (auto k : kinds) out.append(skippedResult(k, QStringLiteral("No OpenCL device on this computer.")));
        return out;
    };
    engine.run({BenchmarkKind::gpuCompute, BenchmarkKind::diskRandomRead});
    waitIdle();
    // Skipped results carry no value, so the run counts as finished, with full progress and no
    // error, but there is nothing to show or to save and the file is not even created.
    EXPECT_FALSE(engine.latest());
    EXPECT_FALSE(engine.lastError());
    EXPECT_DOUBLE_EQ(engine.progress(), 1);
    EXPECT_FALSE(QFileInfo::exists(url));
}

TEST_F(EngineTest, TheRecordedCallbackGetsTheCompositeAsItIs) {
    std::vector<std::optional<double>> told;
    engine.onRunRecorded = [&](std::optional<double> score) { told.push_back(score); };
    engine.run({BenchmarkKind::crypto});
    waitIdle();
    // A value of 0 has no score, so no composite: the callback is still told, with nothing.
    suite.body = [](const QList<BenchmarkKind>& kinds, const BenchmarkCancellation&, const BenchmarkProgress&) {
        return QList<BenchmarkResult>{valued(kinds[0], 0)};
    };
    engine.run({BenchmarkKind::crypto});
    waitIdle();
    ASSERT_EQ(told.size(), 2u);
    // The reference value of a kind scores 1000, and with one kind the composite equals its score.
    EXPECT_DOUBLE_EQ(*told[0], 1000);
    EXPECT_FALSE(told[1]);
}

TEST_F(EngineTest, KeepsTheNewestFiftyRunsAndReloadsThemEqual) {
    // Days 10 to 59, exactly the number the history keeps. The new run makes 51, so day 10 falls
    // out and day 11 becomes the oldest.
    writeHistory(storedRuns(60).mid(10)); // 50 runs
    engine.loadHistory();
    EXPECT_EQ(engine.history().size(), 50);
    engine.run({BenchmarkKind::crypto});
    waitIdle();
    EXPECT_FALSE(engine.lastError());
    ASSERT_EQ(engine.history().size(), 50);
    EXPECT_EQ(engine.history().first(), *engine.latest());
    EXPECT_EQ(engine.history().last().date, storedRun(11).date); // day 10 dropped
    const auto stored = fileRuns();
    EXPECT_EQ(stored, engine.history());
}

TEST_F(EngineTest, ALargerFileLoadsWholeAndIsCutAtTheNextSave) {
    // Written past the engine's own cut, as another build might have.
    QList<BenchmarkRun> runs = storedRuns(60);
    // The runs are encoded directly here and not through saveBenchmarkHistory(), so they are first
    // put newest first. All 60 load; the next run makes 61, and the save cuts the file to 50.
    std::reverse(runs.begin(), runs.end());
    ASSERT_TRUE(kestrova::test::writeFile(url, QByteArray::fromStdString(encodeBenchmarkRuns(runs))));
    engine.loadHistory();
    ASSERT_EQ(engine.history().size(), 60);
    EXPECT_EQ(engine.history().first().date, storedRun(59).date);
    engine.run({BenchmarkKind::crypto});
    waitIdle();
    EXPECT_EQ(fileRuns().size(), 50);
}

TEST(BenchmarkHistory, EqualDatesKeepTheirOrder) {
    // Days 1, 3, 1, 2 sort to 3, 2, 1, 1. The two runs of day 1 differ in their ids, so the ids
    // show whether the one that stood first still does.
    QList<BenchmarkRun> runs{storedRun(1), storedRun(3), storedRun(1), storedRun(2)};
    const auto first = runs[0].id, third = runs[2].id;
    sortRunsNewestFirst(runs);
    EXPECT_EQ(runs[0].date, storedRun(3).date);
    EXPECT_EQ(runs[2].id, first);
    EXPECT_EQ(runs[3].id, third);
}

TEST_F(EngineTest, AnUnreadableHistoryIsSetAsideNotWrittenOver) {
    QList<BenchmarkRun> runs = storedRuns(3);
    std::string text = encodeBenchmarkRuns(runs);
    // Changes the kind in the first stored run alone. One unknown kind makes the whole file
    // unreadable, so the two intact runs are not loaded either; they survive in the copy set
    // aside.
    text.replace(text.find("\"crypto\""), 8, "\"warpDrive\"");
    ASSERT_TRUE(kestrova::test::writeFile(url, QByteArray::fromStdString(text)));
    engine.loadHistory();
    EXPECT_TRUE(engine.history().isEmpty());
    EXPECT_FALSE(engine.latest());
    EXPECT_FALSE(QFileInfo::exists(url)); // moved aside as it loads

    engine.run({BenchmarkKind::crypto});
    waitIdle();
    EXPECT_FALSE(engine.lastError());
    // The new file starts with this run alone: nothing from the file set aside is merged into it.
    EXPECT_EQ(fileRuns().size(), 1);
    const QStringList aside =
        QDir(QFileInfo(url).path()).entryList({QStringLiteral("benchmark-history.json.corrupt*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(url).path() + u'/' + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), text);

    // Set aside once: the next run saves over the new file, not the kept one.
    engine.run({BenchmarkKind::crypto});
    waitIdle();
    EXPECT_EQ(fileRuns().size(), 2);
    EXPECT_EQ(QDir(QFileInfo(url).path()).entryList({QStringLiteral("*.corrupt*")}).size(), 1);
}

TEST_F(EngineTest, AHistoryThatIsNoFileIsMovedAsideUnopened) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(url).path()));
    // Opening a FIFO for reading blocks until a writer comes, so a loader that did not check the
    // file type first would hang the test here. Moving it needs no open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(url).constData(), 0600), 0); // opening it to read would wait
    engine.loadHistory();
    EXPECT_TRUE(engine.history().isEmpty());
    EXPECT_TRUE(QFileInfo(url + ".corrupt").exists());
    engine.run({BenchmarkKind::crypto});
    waitIdle();
    EXPECT_FALSE(engine.lastError());
    EXPECT_EQ(fileRuns().size(), 1);
}

// A history with an impossible value keeps its runs; the file as it was is copied aside once as it
// loads, and the copy is never written over.
TEST_F(EngineTest, AHistoryWithImpossibleValuesKeepsItsRunsAndTheFile) {
    QList<BenchmarkRun> runs = storedRuns(3);
    // A finite number that JSON can hold, so the file still parses and all three runs load. What
    // has to be held back is its effect on the composite, which must stay within 1,000,000 if
    // there is one.
    runs[1].results[0].value = 1e308;
    const std::string text = encodeBenchmarkRuns(runs);
    ASSERT_TRUE(kestrova::test::writeFile(url, QByteArray::fromStdString(text)));
    engine.loadHistory();
    ASSERT_EQ(engine.history().size(), 3);
    for (const BenchmarkRun& r : engine.history()) {
        if (const auto composite = r.composite()) {
            EXPECT_LE(*composite, 1e6);
        }
    }
    // Unlike an unreadable history, which is moved away, this one stays in place after loading
    // with its size unchanged.
    EXPECT_EQ(QFileInfo(url).size(), static_cast<qint64>(text.size())); // the file stays until the next save

    engine.run({BenchmarkKind::crypto});
    waitIdle();
    EXPECT_FALSE(engine.lastError());
    EXPECT_EQ(fileRuns().size(), 4);
    const QStringList aside =
        QDir(QFileInfo(url).path()).entryList({QStringLiteral("benchmark-history.json.corrupt*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(url).path() + u'/' + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy holds the text from before the load, impossible value included, although the
    // history itself has been saved again since.
    EXPECT_EQ(kept.readAll().toStdString(), text);
    engine.run({BenchmarkKind::crypto});
    waitIdle();
    EXPECT_EQ(fileRuns().size(), 5);
    EXPECT_EQ(QDir(QFileInfo(url).path()).entryList({QStringLiteral("*.corrupt*")}).size(), 1);
}

// Root writes into a mode-0500 folder anyway, so there the folder is also made immutable.
TEST(BenchmarkEngineSave, AFolderThatRefusesTheFileKeepsTheRunInMemory) {
    QTemporaryDir root;
    const auto paths = std::make_shared<FakeAppPaths>(root.path());
    ScopedPort<AppPaths> port(paths);
    const QString folder = *paths->applicationSupport;

    struct Case {
        const char* name;
        std::function<bool()> arrange, undo;
    };
    // The descriptor of the folder while it is immutable, shared by arrange and undo; -1 means
    // that undo has no flag to clear.
    int immutable = -1;
    const Case cases[] = {
        {"a file where the folder should be", [&] { return kestrova::test::writeFile(folder, "x"); },
         [&] { return QFile::remove(folder); }},
        {"a read-only folder",
         [&] {
             if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0500) != 0) return false;
             // Write access in spite of mode 0500 means that the process bypasses permission bits,
             // as root does. The immutable flag stops even root from creating files in the folder.
             if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
                 immutable = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
                 int flags = 0;
                 if (immutable < 0 || ::ioctl(immutable, FS_IOC_GETFLAGS, &flags) != 0) return false;
                 // The flags are read first and one bit is added, because the set call replaces
                 // the whole word and would drop the folder's other attributes.
                 flags |= FS_IMMUTABLE_FL;
                 if (::ioctl(immutable, FS_IOC_SETFLAGS, &flags) != 0) return false;
             }
             return true;
         },
         [&] {
             if (immutable >= 0) {
                 int flags = 0;
                 ::ioctl(immutable, FS_IOC_GETFLAGS, &flags);
                 // The flag has to go before the chmod below, since an immutable folder refuses a
                 // change of mode as well as the removal of its contents.
                 flags &= ~FS_IMMUTABLE_FL;
                 ::ioctl(immutable, FS_IOC_SETFLAGS, &flags);
                 ::close(immutable);
                 immutable = -1;
             }
             return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0 && QDir(folder).removeRecursively();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not every filesystem or user can set the immutable flag. arrange may then have stopped
        // half way, so undo runs before the case is skipped.
        if (!c.arrange()) {
            c.undo();
            std::printf("skipped: %s cannot be made here\n", c.name);
            continue;
        }
        kestrova::core::SystemMonitor monitor;
        BenchmarkEngine engine(monitor);
        engine.setGpuNameSource({});
        engine.setSuiteRunner([](const QList<BenchmarkKind>& kinds, std::int64_t, const BenchmarkCancellation&,
                                 const BenchmarkProgress&) { return QList<BenchmarkResult>{valued(kinds[0], 5)}; });
        engine.run({BenchmarkKind::crypto});
        QElapsedTimer t;
        t.start();
        while (engine.isRunning() && t.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The value is valid and the run completes; the failed save is the one thing that goes
        // wrong, and it hides neither the result nor the history entry.
        EXPECT_EQ(engine.lastError(), QStringLiteral("Results are shown but could not be saved to disk."));
        EXPECT_EQ(engine.history().size(), 1);
        EXPECT_TRUE(engine.latest());
        EXPECT_TRUE(c.undo());
    }
}

// The file is replaced whole: a process killed while it writes leaves the old history or the new one.
TEST(BenchmarkEngineSave, AKillMidSaveLeavesAReadableHistory) {
    const QString url = benchmarkHistoryURL();
    // A whole file exists before the first child starts, so a child killed before its first save
    // still leaves 40 runs to load.
    ASSERT_TRUE(saveBenchmarkHistory(storedRuns(40), url));
    // The kill comes after 20, 35, 50, 65, 80 and 95 ms, to catch the child at different points of
    // its writing.
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const QList<BenchmarkRun> a = storedRuns(40), b = storedRuns(50);
            // The loop has no end, so the child never returns into the test framework it was
            // forked with. It alternates 50 and 40 runs, starting with 50; both lists are built
            // beforehand, so nearly all its time goes into saving.
            for (int i = 0;; ++i) saveBenchmarkHistory(i % 2 ? a : b, url);
        }
        ::usleep(20'000 + round * 15'000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been reaped by now, so nothing writes during this load. A half-written
        // file would be set aside as .corrupt or give some other count.
        const auto loaded = loadBenchmarkHistory(url);
        EXPECT_FALSE(QFileInfo::exists(url + ".corrupt")) << "round " << round;
        EXPECT_TRUE(loaded.runs.size() == 40 || loaded.runs.size() == 50) << loaded.runs.size();
    }
}

TEST(BenchmarkEngineLife, DroppingTheEngineMidRunStopsAndWaitsForIt) {
    kestrova::core::SystemMonitor monitor;
    // Declared outside the engine's scope because the suite writes to it from the engine's thread;
    // it has to exist until that thread has ended.
    std::atomic<bool> ended = false;
    {
        BenchmarkEngine engine(monitor);
        engine.setGpuNameSource({});
        engine.setSuiteRunner([&](const QList<BenchmarkKind>&, std::int64_t, const BenchmarkCancellation& c,
                                  const BenchmarkProgress& p) {
            // Nobody calls cancelRun() here, so this wait can end only if the engine's destructor
            // raises the stop. ended is then true after the scope only if the destructor also
            // waited for the suite to return.
            auto out = waitForStop(c, p, {});
            ended = true;
            return out;
        });
        engine.run({});
    }
    EXPECT_TRUE(ended);
    QCoreApplication::processEvents(); // the reports queued to the gone engine go nowhere
}
