/*
 * Runs the real WatchLoop in simulated time and checks when it probes, journals, captures a sample
 * and reports a stall. Sim supplies fake clock and probe, stamps the heartbeat, calls check() when
 * due and records what the loop publishes; the log files are real and live in a temporary folder.
 * A test sets the fakes, calls run() one or more times and compares the records. The later tests
 * cover the pruning of old samples, first on real files and then on plain lists with a byte
 * budget.
 */
#include "core/BenchmarkThreads.h"
#include "core/DiagnosticsBudget.h"
#include "health/StackSampler.h"
#include "health/WatchLoop.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSelfProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kestrova;
using namespace kestrova::health;

namespace {

// One call of the publish service, with `at` as the simulated second it came in. `captured` only
// notes whether a capture time was passed along.
struct Published {
    HealthReading reading;
    QList<HealthIssue> issues;
    bool captured = false;
    double at = 0;
};

// The watch loop against a clock that moves in half seconds, with a main thread that beats every second
// except while `alive` says it is stuck.
struct Sim {
    platform::fake::FakeClock clock;
    platform::fake::FakeSelfProbe probe;
    // Initialised from the clock, so `clock` must stay declared above it.
    HeartbeatClock beat{clock.steady()};
    QTemporaryDir dir;
    core::ShellCounters counters;
    QStringList captures;
    QList<Published> published;
    double elapsed = 0;
    double nextCheck = 0;
    // Declared last so that it is destroyed first, while the clock, probe and heartbeat it was
    // given still exist.
    std::unique_ptr<WatchLoop> loop;

    // The services hold pointers to members and lambdas holding `this`, so a Sim has to stay where
    // it was built. Counters are read at the time of the call, which lets a test change them
    // between runs.
    Sim() {
        WatchLoop::Services s;
        s.clock = &clock;
        s.probe = &probe;
        s.folder = dir.path();
        // Returning a value makes the capture count as successful. No sample file is written; the
        // reason is just remembered.
        s.capture = [this](const QString& reason, const QDateTime&) -> std::optional<QString> {
            captures.append(reason);
            return reason;
        };
        s.counters = [this] { return counters; };
        s.publish = [this](const HealthReading& r, const QList<HealthIssue>& issues, const std::optional<QDateTime>& captured) {
            published.append({r, issues, captured.has_value(), elapsed});
        };
        loop = std::make_unique<WatchLoop>(beat, std::move(s));
    }

    // Each step beats, then checks, then moves the time, so a check in the same half second as a
    // beat already sees it. check() returns the seconds until it wants to be called again, and
    // `nextCheck` carries over between calls of run(). Steps of 0.5 are exact in binary, so
    // comparing fmod with 0 is reliable. The end is exclusive: run(0.5) from the start is a single
    // step at 0 s.
    void run(double seconds, const std::function<bool(double)>& alive = [](double) { return true; }) {
        const double until = elapsed + seconds;
        while (elapsed < until) {
            if (std::fmod(elapsed, 1.0) == 0 && alive(elapsed)) beat.stamp(clock.steady());
            if (elapsed >= nextCheck) nextCheck = elapsed + loop->check();
            clock.advance(0.5);
            elapsed += 0.5;
        }
    }

    // A log that does not exist yet reads as no lines. Skipping empty parts drops the piece after
    // the final newline, so the size is the number of lines written.
    QStringList healthLines() const {
        QFile f(QDir(dir.path()).filePath("health.log"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString errors() const {
        QFile f(QDir(dir.path()).filePath("errors.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST(WatchLoop, FirstCheckProbesAndHealthyJournalEveryFifteenMinutes) {
    Sim sim;
    sim.run(0.5);
    ASSERT_EQ(sim.published.size(), 1);
    ASSERT_EQ(sim.healthLines().size(), 1);
    EXPECT_TRUE(sim.healthLines().first().endsWith("state=healthy ")) << sim.healthLines().first().toStdString();
    sim.run(1000);
    // A probe a minute; lines at 0 s and 900 s only.
    EXPECT_EQ(sim.published.size(), 17);
    EXPECT_EQ(sim.healthLines().size(), 2);
    EXPECT_TRUE(sim.captures.isEmpty());
    EXPECT_TRUE(sim.errors().isEmpty());
}

// The watch starts during the launch, before the window and most threads exist; the first reading waits
// for the main loop's first beat, so a half-started program is not the base a later one is measured
// against. An idle program that then starts a few threads reads healthy.
TEST(WatchLoop, TheFirstReadingWaitsForTheLaunchToFinish) {
    Sim sim;
    sim.probe.threadCount = 4;
    sim.probe.fileCount = 13;
    sim.run(3, [](double) { return false; }); // launching: no beat yet, but no stall worth a probe
    EXPECT_TRUE(sim.published.isEmpty());
    sim.probe.threadCount = 12;
    sim.probe.fileCount = 140;
    sim.run(2);
    ASSERT_EQ(sim.published.size(), 1);
    EXPECT_EQ(sim.published.first().reading.threads, 12);
    EXPECT_EQ(sim.published.first().reading.openFiles, 140);
    sim.run(200);
    sim.probe.threadCount = 15;
    sim.run(300);
    // Eight readings are more than the six the growth rule needs, so an empty issue list means
    // something. Measured from 12 threads the rise is 3; from the 4 of the launch it would be 11,
    // above the 8 that is reported as growth.
    ASSERT_GE(sim.published.size(), 8);
    EXPECT_TRUE(sim.published.last().issues.isEmpty()) << sim.published.last().issues.first().summary.toStdString();
}

// The main thread is stuck from 30 s to 40 s. Its last beat is at 29 s, since 30 s already counts
// as stuck, so the measured silence runs up to a second ahead of the time since `stallStart`.
TEST(WatchLoop, TenSecondStallGivesOneStallProbeAndTheFullLengthNext) {
    Sim sim;
    sim.run(30);
    const auto before = sim.published.size();
    const double stallStart = sim.elapsed;
    sim.run(70, [&](double t) { return t < stallStart || t >= stallStart + 10; });
    // One extra probe for the stall and one regular probe, although many checks see the thread
    // silent. The entries are indexed below, so a wrong count must stop the test here.
    ASSERT_EQ(sim.published.size(), before + 2);
    const auto& stall = sim.published[before];
    EXPECT_GE(stall.at - stallStart, 4.0);
    EXPECT_LE(stall.at - stallStart, 6.0);
    EXPECT_GE(stall.reading.mainStallSeconds, 4.0);
    EXPECT_LT(stall.reading.mainStallSeconds, 6.0);
    ASSERT_FALSE(stall.issues.isEmpty());
    EXPECT_EQ(stall.issues.first().id(), "mainThreadStalled");
    EXPECT_EQ(stall.issues.first().severity, HealthSeverity::degraded);
    EXPECT_TRUE(stall.captured);
    EXPECT_EQ(sim.captures, QStringList{"mainThreadStalled"});
    const auto lines = sim.healthLines();
    const auto captured = lines.filter(" [captured]");
    ASSERT_EQ(captured.size(), 1);
    EXPECT_TRUE(captured.first().endsWith("state=degraded mainThreadStalled [captured]")) << captured.first().toStdString();
    EXPECT_TRUE(sim.errors().contains("[warning] health: The interface stopped responding for"));
    // The next regular probe carries the longest silence a check saw, then the window resets.
    const auto& regular = sim.published[before + 1];
    // With beats at 29 s and 40 s, the longest silence a check can see is 10.5 s, at 39.5 s. At 40
    // s the beat is stamped before the check, so 11 s is never measured.
    EXPECT_GE(regular.reading.mainStallSeconds, 9.0);
    EXPECT_LE(regular.reading.mainStallSeconds, 10.5);
    // Another minute brings a further regular probe, whose window no longer includes the stall.
    sim.run(60);
    EXPECT_LT(sim.published.last().reading.mainStallSeconds, 4.0);
}

// Beats at 29 s and 33 s leave at most 3.5 s of silence, at 32.5 s, so the limit of 4 s is not
// reached at any half-second step.
TEST(WatchLoop, StallBelowFourSecondsAtEveryCheckGoesUnreported) {
    Sim sim;
    sim.run(30);
    const double stallStart = sim.elapsed;
    sim.run(100, [&](double t) { return t < stallStart || t >= stallStart + 3; });
    for (const auto& p : sim.published) EXPECT_TRUE(p.issues.isEmpty());
}

// The backlog is there from the first probe and never clears. Journal lines and warnings therefore
// match the probes one for one, while samples are held to one per 1800 s.
TEST(WatchLoop, LastingDegradedStateJournalsEveryProbeAndSamplesEvery1800Seconds) {
    Sim sim;
    sim.counters.queued = 12;
    sim.counters.running = 6;
    sim.run(3700);
    EXPECT_EQ(sim.captures.size(), 3); // at 0, 1800 and 3600 s
    EXPECT_EQ(sim.captures.first(), "subprocessBacklog");
    EXPECT_EQ(sim.healthLines().size(), sim.published.size());
    EXPECT_EQ(sim.errors().count("[warning] health: 12 system commands are waiting; 6 are running."), sim.published.size());
}

TEST(WatchLoop, WatchLevelIssuesTakeNoSampleAndBenchmarkThreadsAreNoLeak) {
    Sim sim;
    sim.probe.fileCount = 1600;
    sim.run(200);
    EXPECT_TRUE(sim.captures.isEmpty());
    ASSERT_FALSE(sim.published.isEmpty());
    EXPECT_EQ(sim.published.last().issues.first().id(), "filesHigh");
    // State stays watch: only the first probe wrote a line.
    EXPECT_EQ(sim.healthLines().size(), 1);

    // 70 threads less 40 benchmark threads leave 30, below the limit of 32, so the files issue
    // remains the only one.
    sim.probe.threadCount = 70;
    core::benchmarkThreadsAlive() = 40;
    sim.run(60);
    // The count is shared by the whole process and must go back to 0 for later tests. An ASSERT
    // failing between the two assignments would leave it at 40.
    core::benchmarkThreadsAlive() = 0;
    EXPECT_EQ(sim.published.last().reading.threads, 30);
    EXPECT_EQ(sim.published.last().issues.size(), 1);
}

namespace {

// resize() gives the file its size without writing content. The time is set afterwards, because
// changing the size would touch it again, and while the file is open, as setFileTime() requires. A
// failed ASSERT leaves only this helper, not the calling test.
void makeSample(const QString& folder, const QString& name, qint64 bytes, int ageSeconds) {
    QFile f(QDir(folder).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.resize(bytes);
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
    f.setFileTime(when, QFileDevice::FileModificationTime);
}

// Lists plain files only, so a folder never appears in the result and needs its own check.
QStringList names(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

} // namespace

TEST(SamplePruning, KeepsNewestSixThenTheBudget) {
    constexpr qint64 mib = 1 << 20;
    {
        QTemporaryDir dir;
        // A higher number means a newer file. Of nine samples at 1 MiB the newest six, 3 to 8,
        // stay.
        for (int i = 0; i < 9; ++i) makeSample(dir.path(), QStringLiteral("sample-manual-%1.txt").arg(i), mib, 1000 - i);
        // Older than the samples and larger than the budget, yet it must survive without pushing
        // any of them out: its name is not that of a sample.
        makeSample(dir.path(), "sample-photo.jpg", 20 * mib, 5000);
        makeSample(dir.path(), "health.log", 10, 5000);
        pruneDiagnostics(dir.path());
        EXPECT_EQ(names(dir.path()), (QStringList{"health.log", "sample-manual-3.txt", "sample-manual-4.txt", "sample-manual-5.txt",
                                                  "sample-manual-6.txt", "sample-manual-7.txt", "sample-manual-8.txt", "sample-photo.jpg"}));
    }
    {
        QTemporaryDir dir;
        // Six samples pass the count limit but take 12 MiB. The two oldest go, leaving four at 8
        // MiB; a fifth would make 10 MiB.
        for (int i = 0; i < 6; ++i) makeSample(dir.path(), QStringLiteral("sample-manual-%1.txt").arg(i), 2 * mib, 1000 - i);
        makeSample(dir.path(), "sample-photo.jpg", 20 * mib, 5000);
        ASSERT_TRUE(QDir(dir.path()).mkdir("sample-folder.txt"));
        pruneDiagnostics(dir.path());
        EXPECT_EQ(names(dir.path()), (QStringList{"sample-manual-2.txt", "sample-manual-3.txt", "sample-manual-4.txt",
                                                  "sample-manual-5.txt", "sample-photo.jpg"}));
        EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath("sample-folder.txt")).isDir());
        // The folder was made just now and is newer than the samples, so this also shows that a
        // folder is not taken for the latest sample.
        EXPECT_EQ(QFileInfo(*latestSample(dir.path())).fileName(), "sample-manual-5.txt");
    }
}

TEST(SamplePruning, NamesAndBudget) {
    // Colons of the time become dashes in the file name.
    EXPECT_EQ(sampleFileName("mainThreadStalled", QDateTime(QDate(2026, 3, 1), QTime(9, 15), Qt::UTC)),
              "sample-mainThreadStalled-2026-03-01T09-15-00Z.txt");
    const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    constexpr std::int64_t mib = 1 << 20;
    EXPECT_TRUE(core::DiagnosticsBudget::filesToDelete({}, 0).isEmpty());
    // 5 + 4 + 3 MiB is 12; dropping the oldest leaves 7, which fits, so deletion stops there.
    EXPECT_EQ(core::DiagnosticsBudget::filesToDelete({{"a", 5 * mib, t0}, {"b", 4 * mib, t0.addSecs(1)}, {"c", 3 * mib, t0.addSecs(2)}}, 8 * mib),
              QStringList{"a"});
    // A total equal to the budget still fits.
    EXPECT_TRUE(core::DiagnosticsBudget::filesToDelete({{"a", 4, t0}, {"b", 4, t0}}, 8).isEmpty());
    // The protected file counts towards the total but is not deleted. The others go oldest first,
    // whatever their place in the list, even though 20 bytes still exceed the budget of 8
    // afterwards.
    EXPECT_EQ(core::DiagnosticsBudget::filesToDelete({{"p", 20, t0}, {"b", 1, t0.addSecs(2)}, {"a", 1, t0.addSecs(1)}}, 8, {"p"}),
              (QStringList{"a", "b"}));
    // Even a total of 0 is above -1, so everything goes; files of equal age keep the order they
    // were given in.
    EXPECT_EQ(core::DiagnosticsBudget::filesToDelete({{"y", 1, t0}, {"x", 1, t0}}, -1), (QStringList{"y", "x"}));
}
