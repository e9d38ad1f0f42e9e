/*
 * Covers per-minute metric averages from single samples up to the file they are kept in.
 * MetricHistory gathers samples into a pending minute and closes it into two parallel lists, the
 * archive turns several histories into JSON and back, and the recorder feeds them from the clock
 * and saves after a delay. The recorder tests replace the clock, so a minute ends only when a test
 * moves the time, while save delays run in real time.
 */
#include "core/MetricHistoryRecorder.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrova::core;
using namespace std::chrono_literals;

namespace {

// Minutes count from 1970 in UTC. atMinute(100, 5) is (100 * 60 + 5) * 1000 = 6,005,000 ms.
QDateTime atMinute(qint64 minute, int second = 0) {
    return QDateTime::fromMSecsSinceEpoch((minute * 60 + second) * 1000, QTimeZone::utc());
}

// Wall time stands still until a test assigns t. The steady clock stays real.
class StepClock final : public kestrova::platform::Clock {
public:
    QDateTime t = atMinute(29000000);
    QDateTime now() const override { return t; }
    std::chrono::steady_clock::time_point steady() const override { return std::chrono::steady_clock::now(); }
};

// Builds a history of closed minutes with nothing pending. The lists are parallel, so both need
// the same length, with the minutes ascending.
MetricHistory withMinutes(std::vector<qint64> minutes, std::vector<double> values) {
    MetricHistory h;
    h.minutes = std::move(minutes);
    h.values = std::move(values);
    return h;
}

} // namespace

TEST(MetricHistory, ClosingAMinuteStoresTheRoundedMean) {
    MetricHistory h;
    for (double v : {10.0, 20.0, 40.0}) h.add(v, atMinute(100, 5));
    h.flushPending();
    // 70 / 3 = 23.33 is stored as 23.3.
    EXPECT_EQ(h, withMinutes({100}, {23.3}));

    // Ties go away from zero on both sides. Quarters are exact in binary, so 12.25 and 12.75 are
    // true ties and not values slightly below one.
    EXPECT_EQ(MetricHistory::roundToTenth(12.25), 12.3);
    EXPECT_EQ(MetricHistory::roundToTenth(12.75), 12.8);
    EXPECT_EQ(MetricHistory::roundToTenth(-12.25), -12.3);
    EXPECT_EQ(MetricHistory::roundToTenth(0.04), 0.0);

    // Non-finite samples change nothing, not even when they fall into a new minute.
    h.add(50, atMinute(101));
    // At this point 50 is pending in minute 101. Had a non-finite sample closed that minute before
    // being dropped, 101 would show up in the lists and the comparison would fail.
    const MetricHistory before = h;
    h.add(std::numeric_limits<double>::infinity(), atMinute(102));
    h.add(std::numeric_limits<double>::quiet_NaN(), atMinute(102));
    EXPECT_EQ(h, before);
}

TEST(MetricHistory, ClosingAgainReplacesAndOutOfOrderInserts) {
    MetricHistory h = withMinutes({5, 9}, {1, 2});
    // Minute 9 already holds 2. Closing it again stores 3 in its place, not the mean 2.5 and not a
    // second entry.
    h.add(3, atMinute(9));
    h.flushPending();
    // Minute 7 is older than the last one stored, so it has to go between 5 and 9 to keep the
    // order.
    h.add(4, atMinute(7));
    h.flushPending();
    EXPECT_EQ(h, withMinutes({5, 7, 9}, {1, 4, 3}));
}

TEST(MetricHistory, PruneKeepsTheCutoffMinute) {
    MetricHistory h = withMinutes({10, 11, 12}, {1, 2, 3});
    h.prune(atMinute(13), 120); // cutoff minute 11
    EXPECT_EQ(h, withMinutes({11, 12}, {2, 3}));
    h.add(7, atMinute(20));
    h.prune(atMinute(100), 60); // every minute older: empty, pending untouched
    EXPECT_TRUE(h.minutes.empty() && h.values.empty());
    EXPECT_EQ(h.pendingMinute, 20);
}

TEST(MetricHistory, Series) {
    const QDateTime end = atMinute(1000);
    MetricHistory h = withMinutes({939, 940, 941, 970, 999, 1000, 1001}, {90, 1, 3, 5, 7, 9, 99});
    // No buckets or no span gives an empty list, which keeps the bucket width from becoming zero.
    EXPECT_TRUE(h.series(0, end, 3600).empty());
    EXPECT_TRUE(h.series(4, end, 0).empty());
    // Without data the requested number of buckets still comes back, each with value 0 and its
    // flag set, so that a gap can be told from a measured 0.
    EXPECT_EQ(MetricHistory{}.series(3, end, 3600), std::vector<MetricBucket>(3, MetricBucket{0, true}));

    // Window 940…1000 in 4 buckets of 15 minutes. Minute 939 began before the window, 1001 after it;
    // minute 1000 starts exactly at the end and lands in the last bucket.
    const auto s = h.series(4, end, 3600);
    // Minutes 940 and 941 average to 2, nothing falls into 955 to 969, 970 opens the third bucket
    // with 5, and 999 and 1000 average to 8.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], (MetricBucket{2, false}));
    EXPECT_EQ(s[1], (MetricBucket{0, true}));
    EXPECT_EQ(s[2], (MetricBucket{5, false}));
    EXPECT_EQ(s[3], (MetricBucket{8, false}));
    // A window from 940:30 to 941:10 leaves out minute 940, which began before it.
    EXPECT_EQ(h.series(1, atMinute(941, 10), 40)[0], (MetricBucket{3, false}));
}

TEST(MetricHistory, Coverage) {
    MetricHistory day;
    // Both ends are included, which gives one minute more than the day has. Coverage has to stop
    // at 1.0 all the same.
    for (qint64 m = 0; m <= 1440; ++m) {
        day.minutes.push_back(m);
        day.values.push_back(1);
    }
    EXPECT_EQ(day.coverage(atMinute(1440), 86400), 1.0); // 1,441 minutes against a span of 1,440
    EXPECT_EQ(day.coverage(atMinute(1440), 0), 0.0);
    EXPECT_EQ(day.coverage(atMinute(1440), -5), 0.0);
    EXPECT_EQ(MetricHistory{}.coverage(atMinute(1440), 86400), 0.0);
    // Two minutes present out of the ten in 600 seconds.
    EXPECT_DOUBLE_EQ(withMinutes({1430, 1435}, {1, 1}).coverage(atMinute(1440), 600), 0.2);
}

TEST(MetricHistoryArchive, RoundTripAndLenientDecoding) {
    MetricHistoryArchive a;
    a.cpu = withMinutes({1, 2}, {12.5, 0.1});
    a.memory = withMinutes({1}, {55});
    EXPECT_EQ(MetricHistoryArchive::decode(a.encode()), a);

    struct Case {
        const char* json;
        // No value means that decode has to refuse the text. The three sizes are the minutes each
        // series should keep.
        std::optional<qint64> version;
        size_t cpu, memory, gpu;
    };
    // Damage stays as local as possible. A missing or non-numeric version reads as 0, five minutes
    // against three values keep the first three pairs, and a series with a wrong shape or a wrong
    // element comes back empty beside its intact neighbours. Only broken JSON or a top level that
    // is not an object fails as a whole.
    const Case cases[] = {
        {R"({"version":2,"cpu":{"minutes":[1],"values":[1]}})", 2, 1, 0, 0},
        {R"({"cpu":{"minutes":[1],"values":[1]}})", 0, 1, 0, 0},
        {R"({"version":"1","cpu":{"minutes":[1],"values":[1]}})", 0, 1, 0, 0},
        {R"({"version":1,"cpu":{"minutes":[1,2,3,4,5],"values":[1,2,3]},"memory":{"minutes":[1],"values":[2]}})",
         1, 3, 1, 0},
        {R"({"version":1,"cpu":[1,2],"memory":{"minutes":[1,"x"],"values":[2]},"gpu":null,"extra":5})", 1, 0, 0, 0},
        {R"({"version":1,"gpu":{"minutes":[1],"values":null}})", 1, 0, 0, 0},
        {R"([1,2])", std::nullopt, 0, 0, 0},
        {R"({"version":1)", std::nullopt, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto d = MetricHistoryArchive::decode(QByteArray(c.json));
        ASSERT_EQ(d.has_value(), c.version.has_value()) << c.json;
        if (!d) continue;
        EXPECT_EQ(d->version, *c.version) << c.json;
        EXPECT_EQ(d->cpu.minutes.size(), c.cpu) << c.json;
        EXPECT_EQ(d->cpu.values.size(), c.cpu) << c.json;
        EXPECT_EQ(d->memory.minutes.size(), c.memory) << c.json;
        EXPECT_EQ(d->gpu.minutes.size(), c.gpu) << c.json;
    }
}

class RecorderTest : public ::testing::Test {
protected:
    std::shared_ptr<StepClock> clock = std::make_shared<StepClock>();
    // Declared after clock, since members are initialised in order and the port needs the finished
    // object.
    kestrova::platform::ScopedPort<kestrova::platform::Clock> clockPort{clock};
    // The test's name is part of the folder, so no recorder loads a file that another test wrote.
    QString path = kestrova::test::tempRoot() + "/recorder-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/Kestrova/metric-history.json";
    qint64 minute = MetricHistory::minuteNumber(clock->t);

    // Sets the clock first, because record takes no time argument. Memory gets half the CPU value,
    // so one number checks both series.
    void sampleAt(MetricHistoryRecorder& r, int second, double cpu, std::optional<double> gpu = std::nullopt) {
        clock->t = atMinute(minute, second);
        r.record(cpu, cpu / 2, gpu);
    }
    // Gives no value for a file that cannot be opened as well as for one that does not decode.
    static std::optional<MetricHistoryArchive> onDisk(const QString& p) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return MetricHistoryArchive::decode(f.readAll());
    }
};

TEST_F(RecorderTest, MinuteMeanIncludesItsFirstSample) {
    MetricHistoryRecorder r(QString{});
    sampleAt(r, 1, 10);
    sampleAt(r, 20, 20);
    sampleAt(r, 40, 30);
    EXPECT_EQ(r.archive().cpu.values, std::vector<double>{10}); // provisional until the minute ends
    ++minute;
    sampleAt(r, 2, 70);
    // On closing, the provisional 10 gives way to the mean of 10, 20 and 30. The new minute shows
    // its own first sample, 70, at once.
    EXPECT_EQ(r.archive().cpu.values, (std::vector<double>{20, 70}));
    EXPECT_EQ(r.archive().memory.values, (std::vector<double>{10, 35}));
    EXPECT_TRUE(r.archive().gpu.minutes.empty()); // no GPU reading, no GPU sample
    ++minute;
    sampleAt(r, 0, 5, 42.0);
    EXPECT_EQ(r.archive().cpu.values, (std::vector<double>{20, 70, 5})); // a single sample keeps it
    EXPECT_EQ(r.archive().gpu.values, std::vector<double>{42});
}

TEST_F(RecorderTest, TwoSavesWithinTheDelayWriteOnceWithTheSecond) {
    MetricHistoryRecorder r(path);
    r.setSaveDelay(60ms);
    QSignalSpy saved(&r, &MetricHistoryRecorder::saved);
    // Both minutes are recorded without returning to the event loop, so the delayed save cannot
    // run in between and has to write both values.
    sampleAt(r, 1, 10);
    ++minute;
    sampleAt(r, 1, 30);
    ASSERT_TRUE(saved.wait(2000));
    // More than twice the save delay, so a second write would have happened by now and be counted.
    QTest::qWait(150);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toBool(), true);
    const auto disk = onDisk(path);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->cpu.values, (std::vector<double>{10, 30}));
    EXPECT_EQ(disk->version, 1);
}

TEST_F(RecorderTest, FlushAtQuitAndReloadPrunesToSevenDays) {
    {
        MetricHistoryRecorder r(path);
        sampleAt(r, 1, 10);
        sampleAt(r, 30, 30);
        r.flushNow(); // cancels the delayed save and closes the minute
        EXPECT_EQ(onDisk(path)->cpu.values, std::vector<double>{20});
    }
    // One minute short of seven days later the stored minute survives loading. The further 120
    // seconds put it one minute past the limit, and the next load drops it.
    clock->t = clock->t.addSecs(7 * 86400 - 60);
    EXPECT_EQ(MetricHistoryRecorder(path).archive().cpu.minutes.size(), 1u);
    clock->t = clock->t.addSecs(120);
    EXPECT_TRUE(MetricHistoryRecorder(path).archive().cpu.minutes.empty());
}

// A file out of order, with a repeated minute, one 69 days old, one a year ahead and values beyond any
// percentage: it loads as the ordered, pruned series the other operations assume, and a new minute
// goes to its end.
TEST_F(RecorderTest, ADisorderedFileLoadsSortedAndPruned) {
    const qint64 m = minute;
    const QString file = QString(R"({"version":1,"cpu":{"minutes":[%1,%2,%3,%4,%5,%6,%7],)"
                                 R"("values":[10,20,30,40,50,1e308,-50]},"memory":{},"gpu":{}})")
                             .arg(m - 10).arg(m - 5).arg(m - 5).arg(m - 100000).arg(m + 525600).arg(m - 7).arg(m - 8);
    ASSERT_TRUE(kestrova::test::writeFile(path, file.toUtf8()));
    MetricHistoryRecorder r(path);
    // Sorted by minute: of the two entries for m - 5 the later one, 30, wins, 1e308 is cut to 100
    // and -50 is raised to 0. The old minute and the one a year ahead are gone.
    EXPECT_EQ(r.archive().cpu.minutes, (std::vector<qint64>{m - 10, m - 8, m - 7, m - 5}));
    EXPECT_EQ(r.archive().cpu.values, (std::vector<double>{10, 0, 100, 30}));
    sampleAt(r, 3, 42);
    // A future minute left in the series would sit behind this one, and back() would not be m.
    EXPECT_EQ(r.archive().cpu.minutes.back(), m);
    EXPECT_EQ(r.archive().cpu.values.back(), 42);
    EXPECT_TRUE(std::is_sorted(r.archive().cpu.minutes.begin(), r.archive().cpu.minutes.end()));
}

TEST_F(RecorderTest, UnusableFileIsMovedAsideNeverOverAnEarlierCopy) {
    // The second text is sound JSON that decode accepts, so it is the recorder that turns version
    // 2 away.
    const QByteArray contents[] = {"{broken", R"({"version":2})"};
    for (const QByteArray& content : contents) {
        ASSERT_TRUE(kestrova::test::writeFile(path, content));
        // Loading moves the file. On the second pass the name .corrupt is taken, so the copy has
        // to go to .corrupt.1 and leave the first one as it was.
        MetricHistoryRecorder r(path);
        EXPECT_EQ(r.archive(), MetricHistoryArchive{});
        EXPECT_FALSE(QFile::exists(path));
    }
    const QString asides[] = {path + ".corrupt", path + ".corrupt.1"};
    for (int i = 0; i < 2; ++i) {
        QFile file(asides[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << asides[i].toStdString();
        EXPECT_EQ(file.readAll(), contents[i]);
    }
}

TEST_F(RecorderTest, NoPathMeansMemoryOnly) {
    MetricHistoryRecorder r(QString{});
    QSignalSpy saved(&r, &MetricHistoryRecorder::saved);
    sampleAt(r, 1, 10);
    r.flushNow();
    EXPECT_EQ(r.archive().cpu.pendingCount, 1); // flushNow does nothing without a file
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(RecorderTest, WriteFailureIsReported) {
    // A plain file stands where a folder is needed, so the folder below it cannot be made,
    // whatever rights the test runs with.
    const QString blocker = kestrova::test::tempRoot() + "/recorder-blocker";
    ASSERT_TRUE(kestrova::test::writeFile(blocker, "a file where a folder should be"));
    EXPECT_FALSE(MetricHistoryRecorder::write(MetricHistoryArchive{}, blocker + "/Kestrova/metric-history.json"));
    EXPECT_TRUE(MetricHistoryRecorder::write(MetricHistoryArchive{}, path));
    EXPECT_TRUE(MetricHistoryRecorder::defaultPath().endsWith("/data/Kestrova/metric-history.json"));
}
