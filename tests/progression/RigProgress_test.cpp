/*
 * Drives the progress engine through launches, awards, scans, benchmarks and saves, with a fake
 * clock, a pinned time zone and a store in a temporary folder. An event changes the profile, may
 * pay XP, unlock achievements and raise celebration cards, and leaves a delayed save pending.
 * Tests wait for the saved signal or call flushPendingSave(), then decode the file to see what was
 * kept. Others damage the file, block its folder or hold up a write, to show that progress
 * survives. The last test corrects a stored best score that came from an invalid reading.
 */
#include "progression/RigProgress.h"

#include "core/DiagnosticsJournal.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace kestrova;
using namespace kestrova::progression;
using platform::Clock;
using platform::ScopedPort;
using platform::fake::FakeClock;

namespace {

constexpr quint64 MiB = 1048576;
constexpr quint64 GiB = 1073741824;

// Keeps the order of the list, newest card first, so comparisons check the order as well.
QStringList titles(const QList<RigCelebration>& list) {
    QStringList out;
    for (const auto& c : list) out << c.title;
    return out;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RigProgressTest : public ::testing::Test {
protected:
    // The clock starts at 10:00 UTC on 10 March 2026. That leaves 14 hours of the day, so
    // advancing by an hour stays on the same date.
    RigProgressTest()
        : clock_(std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC))), scoped_(clock_) {}

    QString path() const { return dir_.filePath("Kestrova/rig-profile.json"); }
    // Only a null path selects the default store. An empty string is not null and goes through
    // unchanged, which the test of refused stores relies on. The pinned zone keeps day changes the
    // same on all machines.
    std::unique_ptr<RigProgress> engine(const QByteArray& zone = "UTC", QString at = {}) {
        auto e = std::make_unique<RigProgress>(at.isNull() ? path() : at);
        e->setTimeZone(QTimeZone(zone));
        // Counts milestone calls in the fixture, so the number runs on across engines unless a
        // test sets it back.
        e->onMilestone = [this] { ++milestones_; };
        return e;
    }
    // Writes the file directly, bypassing the engine, as if an earlier session had left it.
    void store(const RigProfile& p) { ASSERT_TRUE(RigProfile::write(p, path())); }
    // Days are stored as the UTC moment at which the local day begins, so expected values are
    // built in the same way.
    QDateTime day(int y, int m, int d, const QByteArray& zone = "UTC") {
        return QDate(y, m, d).startOfDay(QTimeZone(zone)).toUTC();
    }

    QTemporaryDir dir_;
    std::shared_ptr<FakeClock> clock_;
    ScopedPort<Clock> scoped_;
    int milestones_ = 0;
};

} // namespace

TEST_F(RigProgressTest, FirstLaunchPaysFifteenAndWritesASecondLater) {
    auto rig = engine();
    QSignalSpy saved(rig.get(), &RigProgress::saved);
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    rig->load();
    const auto& p = rig->profile();
    EXPECT_EQ(p.firstSeen, clock_->now());
    EXPECT_EQ(p.lastSeenDay, day(2026, 3, 10));
    EXPECT_EQ(p.stats.dayStreak, 1);
    EXPECT_EQ(p.stats.bestDayStreak, 1);
    // A first launch counts as an active day and starts a streak of one. Its 15 XP pass no level,
    // so there is an award but no card and no milestone.
    EXPECT_EQ(p.stats.daysActive, 1);
    EXPECT_EQ(p.xp, 15);
    ASSERT_TRUE(rig->lastAward());
    EXPECT_EQ(rig->lastAward()->amount, 15);
    EXPECT_TRUE(rig->celebrations().isEmpty());
    EXPECT_EQ(milestones_, 0);

    // load() only schedules the save, so nothing may be on disk yet.
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_TRUE(saved.wait(3000));
    // The limit is a little below one second, since a timer may fire slightly early.
    EXPECT_GE(sinceLoad.elapsed(), 900);
    EXPECT_EQ(saved.front().front().toBool(), true);
    // Both sides go through the stored format, which drops fractions of a second, so only what the
    // file can hold is compared.
    EXPECT_EQ(RigProfile::decode(readAll(path())), RigProfile::decode(p.encode()));
    EXPECT_FALSE(rig->lastError());
}

TEST_F(RigProgressTest, LaunchDaysCountStreaks) {
    struct Case {
        const char* name;
        // Days between the stored day and today, 10 March; -1 stores 11 March, a day that has not
        // come yet.
        int daysAgo;
        qint64 streak, best;
        qint64 wantStreak, wantBest, wantPaid;
        QStringList wantCards;
    };
    // The third day running pays 15 for the day and 40 for the unlock, 55 in all. After a gap, or
    // with a stored day in the future, the streak restarts at 1 and the best stays at 2.
    const Case cases[] = {
        {"same day", 0, 2, 2, 2, 2, 0, {}},
        {"next day", 1, 2, 2, 3, 3, 55, {"Habit Forming"}},
        {"after a gap", 2, 2, 2, 1, 2, 15, {}},
        {"in the future", -1, 2, 2, 1, 2, 15, {}},
    };
    for (const Case& c : cases) {
        RigProfile before;
        // 500 plus the largest payment of 55 gives 555, which passes no level, so an extra level
        // card would show up as a failure.
        before.xp = 500;
        before.stats.dayStreak = c.streak;
        before.stats.bestDayStreak = c.best;
        before.stats.daysActive = 9;
        before.lastSeenDay = day(2026, 3, 10 - c.daysAgo);
        before.firstSeen = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
        store(before);
        // Set back here because the fixture, and with it the counter, is shared by all cases.
        milestones_ = 0;
        auto rig = engine();
        rig->profile().stats.sectionsVisited.insert("left over"); // load replaces the whole record
        rig->load();
        const auto& p = rig->profile();
        EXPECT_EQ(p.stats.dayStreak, c.wantStreak) << c.name;
        EXPECT_EQ(p.stats.bestDayStreak, c.wantBest) << c.name;
        EXPECT_EQ(p.xp - 500, c.wantPaid) << c.name;
        // A second launch on the same day leaves the count of active days at 9.
        EXPECT_EQ(p.stats.daysActive, c.daysAgo == 0 ? 9 : 10) << c.name;
        EXPECT_EQ(p.firstSeen, before.firstSeen) << c.name;
        EXPECT_EQ(rig->lastAward().has_value(), c.wantPaid > 0) << c.name;
        if (rig->lastAward()) { EXPECT_EQ(rig->lastAward()->amount, c.wantPaid) << c.name; }
        EXPECT_EQ(titles(rig->celebrations()), c.wantCards) << c.name;
        EXPECT_EQ(milestones_, c.wantCards.size()) << c.name;
        EXPECT_TRUE(rig->sectionsVisitedAtLaunch().isEmpty());
        if (!c.wantCards.isEmpty()) {
            EXPECT_EQ(rig->celebrations().front().detail, "+40 XP · Opened Kestrova three days running.");
        }
        // Settles the save now, so it cannot land on top of the record the next case stores.
        rig->flushPendingSave();
    }
}

TEST_F(RigProgressTest, ADayOfTwentyThreeHoursStillFollowsTheDayBefore) {
    if (!QTimeZone("Europe/Berlin").isValid()) GTEST_SKIP() << "no time zone data";
    // Summer time begins on 29 March 2026 in Berlin: that day is 23 hours long.
    RigProfile before;
    before.stats.dayStreak = 1;
    before.stats.bestDayStreak = 1;
    // In UTC this day begins at 23:00 on the 28th and the next at 22:00 on the 29th. Dividing the
    // 23 hours between them by 24 would give no full day and break the streak.
    before.lastSeenDay = day(2026, 3, 29, "Europe/Berlin");
    store(before);
    clock_->setNow(QDateTime(QDate(2026, 3, 30), QTime(0, 30), QTimeZone("Europe/Berlin")).toUTC());
    auto rig = engine("Europe/Berlin");
    rig->load();
    EXPECT_EQ(rig->profile().stats.dayStreak, 2);
    EXPECT_EQ(rig->profile().lastSeenDay, day(2026, 3, 30, "Europe/Berlin"));
    // Stored in UTC: local midnight at UTC+2 is 22:00 the day before.
    EXPECT_TRUE(rig->profile().encode().contains("\"lastSeenDay\": \"2026-03-29T22:00:00Z\""));
}

TEST_F(RigProgressTest, TheCalendarDayFollowsTheSystemZoneAsItChanges) {
    if (!QTimeZone("Asia/Tokyo").isValid()) GTEST_SKIP() << "no time zone data";
    // The variable belongs to the whole process, so its old value is put back at the end. A null
    // value means it was not set, which is not the same as empty.
    const QByteArray saved = qgetenv("TZ");
    RigProgress rig(path()); // no pinned zone: the system's, read at each event
    // At 20:00 UTC it is 16:00 on the 10th in New York and 05:00 on the 11th in Tokyo, so a zone
    // remembered from the first call would give the wrong date.
    clock_->setNow(QDateTime(QDate(2026, 3, 10), QTime(20, 0), Qt::UTC));
    qputenv("TZ", "America/New_York");
    EXPECT_EQ(rig.today(), day(2026, 3, 10, "America/New_York"));
    qputenv("TZ", "Asia/Tokyo"); // travelled on: already the 11th there
    EXPECT_EQ(rig.today(), day(2026, 3, 11, "Asia/Tokyo"));
    if (saved.isNull()) qunsetenv("TZ");
    else qputenv("TZ", saved);
}

TEST_F(RigProgressTest, AwardsPayUnlockAndCelebrate) {
    auto rig = engine();
    // Set directly, so nothing is paid or unlocked by it; the award of 20 then goes from 290 to
    // 310 and passes the level.
    rig->profile().xp = 290;
    rig->award(20);
    EXPECT_EQ(rig->profile().xp, 310);
    EXPECT_EQ(titles(rig->celebrations()), QStringList{"Level 3"});
    EXPECT_EQ(rig->celebrations().front().detail, "You reached a new level.");
    EXPECT_EQ(rig->celebrations().front().symbol, "arrow.up.circle.fill");
    EXPECT_FALSE(rig->celebrations().front().tint);
    EXPECT_EQ(milestones_, 1);

    // Nothing paid and nothing unlocked: no award is published.
    const auto last = rig->lastAward();
    // A negative amount takes nothing away: xp stays at 310.
    rig->award(-10);
    rig->award(0);
    EXPECT_EQ(rig->profile().xp, 310);
    EXPECT_EQ(rig->lastAward(), last);
    // An unlock alone is an award of its own XP.
    rig->profile().stats.itemsReclaimed = 1;
    // The unlock pays its full 25, not 25 - 10, because the negative amount counts as nothing.
    rig->award(-10);
    ASSERT_TRUE(rig->lastAward());
    EXPECT_EQ(rig->lastAward()->amount, 25);
    EXPECT_TRUE(rig->profile().unlocked.contains("first-reclaim"));
    // Unlocks are stamped with the fake clock's time, not the real one.
    EXPECT_EQ(rig->profile().unlocked["first-reclaim"], clock_->now());
    EXPECT_EQ(rig->celebrations().front().detail,
              "+25 XP · Reclaimed space for the first time — reviewed, and to the Trash.");
    // An unlock card carries the grade of its achievement, while the level card above has no tint.
    EXPECT_EQ(rig->celebrations().front().tint, RigAchievement::Grade::bronze);
    EXPECT_EQ(milestones_, 2);
    // An unlock is paid once.
    rig->award(0);
    // Still 310 + 25: a condition that stays true does not pay again.
    EXPECT_EQ(rig->profile().xp, 335);
}

TEST_F(RigProgressTest, OneAwardRaisingSixCelebrationsKeepsTheNewestFour) {
    auto rig = engine();
    auto& s = rig->profile().stats;
    s.itemsReclaimed = 1;
    s.bytesReclaimed = 100 * GiB;
    s.alertsActioned = 1;
    s.appsUninstalled = 1;
    // An award of zero still checks the achievements, which is how counters changed from outside
    // turn into unlocks.
    rig->award(0);
    // Six unlocks and a level passed (25 + 50 + 120 + 300 + 80 + 60 = 635 XP: level 4).
    EXPECT_EQ(rig->profile().xp, 635);
    // Seven cards are raised and four kept. The level card comes last and so stands first, and the
    // three earliest unlocks are dropped from the list while their XP stays paid.
    EXPECT_EQ(titles(rig->celebrations()), (QStringList{"Level 4", "Decluttered", "First Responder", "Landfill Hero"}));
    // One award makes one call, however many cards it raises.
    EXPECT_EQ(milestones_, 1);

    // Cards are removed by id. The random id dismissed next matches nothing and must leave the
    // list alone.
    const QUuid id = rig->celebrations()[1].id;
    rig->dismiss(id);
    rig->dismiss(QUuid::createUuid());
    EXPECT_EQ(titles(rig->celebrations()), (QStringList{"Level 4", "First Responder", "Landfill Hero"}));
    EXPECT_EQ(rig->celebrationList().size(), 3);
}

TEST_F(RigProgressTest, TenAwardsWithinASecondMakeOneWriteOfTheLatestRecord) {
    auto rig = engine();
    QSignalSpy saved(rig.get(), &RigProgress::saved);
    // The launch pays 15 and schedules the save; the ten awards of 1 join it, so the single write
    // holds 25.
    rig->load();
    for (int i = 0; i < 10; ++i) rig->award(1);
    ASSERT_TRUE(saved.wait(3000));
    // Waits longer than the one-second delay once more, to catch a second write that should not
    // come.
    QTest::qWait(1200);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(RigProfile::decode(readAll(path()))->xp, 25);
}

TEST_F(RigProgressTest, ChangesThatKeepComingAreSavedADelayAfterTheFirst) {
    auto rig = engine();
    rig->load();
    // Gets the launch's own save out of the way, so the spy counts only saves caused by the
    // section visits.
    ASSERT_TRUE(rig->flushPendingSave());
    rig->setSaveDelay(std::chrono::milliseconds(200));
    QSignalSpy saved(rig.get(), &RigProgress::saved);
    // A section every 70 ms, faster than the delay, for a second and a half.
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; clock.elapsed() < 1500; ++step) {
        rig->visitSection(QStringLiteral("section-%1").arg(step));
        QTest::qWait(70);
    }
    // With a change every 70 ms, a delay of 200 ms that started over on each change would not run
    // out inside the loop. Counted from the first change, several saves fit into 1.5 s, and three
    // leaves room for a slow machine.
    EXPECT_GE(saved.size(), 3); // not one save at the end, when the changes stop
    const auto stored = RigProfile::decode(readAll(path()));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->stats.sectionsVisited.contains("section-0"));
}

TEST_F(RigProgressTest, APendingSaveFromBeforeTheLoadIsDropped) {
    {
        auto rig = engine();
        rig->load();
        // The launch pays 15, so the stored record holds 555.
        rig->award(540);
        ASSERT_TRUE(rig->flushPendingSave());
    }
    auto rig = engine();
    // Leaves a save pending for a profile that has not been loaded yet and holds next to nothing.
    rig->profile().stats.storageSnapshots = 1; // a view mirrors a count into the empty profile first
    rig->award(0);
    // Must cancel that pending save. Written after the load or at the flush, the almost empty
    // record would replace the 555 XP on disk.
    rig->load(); // the same day: nothing new to save
    // With nothing pending the flush still reports success.
    EXPECT_TRUE(rig->flushPendingSave());
    EXPECT_EQ(RigProfile::decode(readAll(path()))->xp, 555);
}

TEST_F(RigProgressTest, AFailedSaveSaysSoAndTheNextGoodOneClearsIt) {
    auto rig = engine();
    rig->setSaveDelay(std::chrono::milliseconds(10));
    QSignalSpy saved(rig.get(), &RigProgress::saved);
    // A file stands where the folder should be.
    ASSERT_TRUE(QFile(dir_.filePath("Kestrova")).open(QIODevice::WriteOnly));
    // The award itself succeeds; only its save fails, about 10 ms later.
    rig->award(5);
    ASSERT_TRUE(saved.wait(3000));
    ASSERT_TRUE(rig->lastError());
    EXPECT_EQ(*rig->lastError(), "Your progress could not be saved to rig-profile.json. XP and unlocks earned since "
                                 "launch will be lost when Kestrova quits.");
    // A failed save does not roll anything back, so the XP stays usable in memory.
    EXPECT_EQ(rig->profile().xp, 5);

    ASSERT_TRUE(QFile::remove(dir_.filePath("Kestrova")));
    rig->award(5);
    ASSERT_TRUE(saved.wait(3000));
    EXPECT_FALSE(rig->lastError());
    // A save writes the whole record, so the next good one also brings in the 5 XP whose own save
    // failed.
    EXPECT_EQ(RigProfile::decode(readAll(path()))->xp, 10);
}

TEST_F(RigProgressTest, AnEmptyOrRelativeStoreRefusesToSave) {
    const QString cwd = QDir::currentPath();
    // Makes the temporary folder the current one, so a relative path that was used after all would
    // leave something where the check below looks.
    QDir::setCurrent(dir_.path());
    for (const QString& at : {QString(""), QString("Kestrova/rig-profile.json")}) {
        auto rig = engine("UTC", at);
        rig->setSaveDelay(std::chrono::milliseconds(10));
        QSignalSpy saved(rig.get(), &RigProgress::saved);
        // The launch pays XP and so leaves a save pending, which is the one expected to fail.
        rig->load();
        ASSERT_TRUE(saved.wait(3000));
        EXPECT_FALSE(saved.front().front().toBool());
        EXPECT_TRUE(rig->lastError());
    }
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QDir::setCurrent(cwd);
}

TEST_F(RigProgressTest, AnUnreadableRecordIsMovedAsideBeforeAnythingWritesOverIt) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("Kestrova")));
    QStringList names;
    // Each round stands for a launch that finds a damaged file, with the round's number inside to
    // tell the copies apart.
    for (int i = 0; i < 4; ++i) {
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("{\"xp\": 9000, \"stats\": {" + QByteArray::number(i)); // cut short
        }
        auto rig = engine();
        rig->load();
        // With nothing readable the engine starts from an empty profile, so this counts as a first
        // launch and pays 15.
        EXPECT_EQ(rig->profile().xp, 15);
        ASSERT_TRUE(rig->flushPendingSave());
        EXPECT_EQ(RigProfile::decode(readAll(path()))->xp, 15);
        // The first copy has no number and later ones count from 1: .corrupt, .corrupt.1,
        // .corrupt.2, .corrupt.3.
        names << (i == 0 ? QStringLiteral("rig-profile.json.corrupt")
                         : "rig-profile.json.corrupt." + QString::number(i));
        clock_->advance(3600);
    }
    // Every copy is kept, none over an earlier one: the oldest usually holds the real progress.
    const QStringList kept =
        QDir(dir_.filePath("Kestrova")).entryList({"rig-profile.json.corrupt*"}, QDir::Files, QDir::Name);
    EXPECT_EQ(kept, names);
    // The highest number holds the bytes of the last round, so names are given in the order of the
    // damage.
    EXPECT_EQ(readAll(dir_.filePath("Kestrova/") + names.back()), "{\"xp\": 9000, \"stats\": {3");
    const QStringList journal = core::readLastLines(core::DiagnosticsJournal::shared().errorsLogPath(), 4);
    ASSERT_FALSE(journal.isEmpty());
    // The journal's last line names the copy, so a user can find it.
    EXPECT_TRUE(journal.back().contains("kept as " + names.back())) << journal.back().toStdString();
}

// A record read only in part keeps what it could read, and a copy of itself once: a wrong-typed key or
// one number out of range costs that key, never the progress.
TEST_F(RigProgressTest, APartlyDamagedRecordIsUsedAndKeptOnce) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("Kestrova")));
    const QByteArray cases[] = {
        R"({"xp": 1000, "stats": {"benchmarkRuns": 1e400, "daysActive": 9}})",
        R"({"xp": 1000, "stats": {"benchmarkRuns": "two", "daysActive": 9}})",
    };
    for (const QByteArray& damaged : cases) {
        // Empties the folder between cases, as the number of copies is counted from zero for each.
        for (const QString& f : QDir(dir_.filePath("Kestrova")).entryList(QDir::Files))
            QFile::remove(dir_.filePath("Kestrova/") + f);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        // The first launch reads what it can, sets a copy aside and saves a sound record. The
        // second finds nothing damaged and must not make another copy.
        for (int launch = 0; launch < 2; ++launch) {
            auto rig = engine();
            rig->load();
            // At least, not equal, because the launches add XP and active days of their own.
            EXPECT_GE(rig->profile().xp, 1000) << damaged.constData();
            EXPECT_GE(rig->profile().stats.daysActive, 9) << damaged.constData();
            ASSERT_TRUE(rig->flushPendingSave());
            clock_->advance(86400);
        }
        const QStringList kept =
            QDir(dir_.filePath("Kestrova")).entryList({"rig-profile.json.corrupt*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << damaged.constData();
        // The copy holds the original bytes, including the value that could not be read.
        EXPECT_EQ(readAll(dir_.filePath("Kestrova/") + kept[0]), damaged);
        // Starts as true, so the check below passes only if decode itself sets it to false.
        bool stillDamaged = true;
        ASSERT_TRUE(RigProfile::decode(readAll(path()), &stillDamaged));
        EXPECT_FALSE(stillDamaged);
    }
}

TEST_F(RigProgressTest, APendingSaveIsWrittenAtQuit) {
    {
        auto rig = engine();
        rig->load();
        rig->award(7);
        // Writes without waiting for the delay: 15 for the launch and 7 awarded make 22.
        EXPECT_TRUE(rig->flushPendingSave());
        EXPECT_EQ(RigProfile::decode(readAll(path()))->xp, 22);
        // Left pending on purpose of the closing brace: destroying the engine has to write it,
        // giving 25.
        rig->award(3);
    } // and when the engine goes
    EXPECT_EQ(RigProfile::decode(readAll(path()))->xp, 25);
}

TEST_F(RigProgressTest, WritesTakeTurnsSoTheNewestRecordStays) {
    auto rig = engine();
    rig->setSaveDelay(std::chrono::milliseconds(0));
    // Holds the first write until a permit is released. That write has to run off the test's
    // thread, or the waiting loop below could not go on.
    QSemaphore gate;
    std::atomic<int> writes{0}, finished{0};
    rig->setWriteFunction([&](const RigProfile& p, const QString& at) {
        // Only the first write stops here; later ones pass straight through and could overtake it
        // if writes did not take turns.
        if (writes++ == 0) gate.acquire(); // the delayed save's write is slow
        const bool ok = RigProfile::write(p, at);
        ++finished;
        return ok;
    });
    rig->award(1);
    // Waits, for about a second at most, until the delayed save is inside its write, so that the
    // next award comes while the old record is still being written.
    for (int i = 0; i < 200 && writes == 0; ++i) QTest::qWait(5);
    ASSERT_EQ(writes, 1);
    rig->award(1);
    // The flush blocks the test's thread while it waits for the running write, so another thread
    // has to open the gate.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate.release();
    });
    EXPECT_TRUE(rig->flushPendingSave()); // at quit, after the write still running
    release.join();
    // Gives both writes up to 2 s to end before the file is read.
    for (int i = 0; i < 400 && finished < 2; ++i) QTest::qWait(5);
    ASSERT_EQ(finished, 2);
    // The slow write carries 1 XP and the flush carries 2. Finishing in the wrong order would
    // leave 1 in the file.
    EXPECT_EQ(RigProfile::decode(readAll(path()))->xp, 2);
}

TEST_F(RigProgressTest, ReclaimsAndRemovalsCountAndPay) {
    struct Case {
        const char* name;
        std::function<void(RigProgress&)> act;
        quint64 bytes;
        qint64 items, apps, paid;
        // Whether the day counts as one with a reclaim; an act that removed nothing must not set
        // the stamp.
        bool stamped;
    };
    // Negative items count as none. Items without bytes pay only the 25 of the first unlock, and
    // 10 MiB pay 20. An app of no size pays 25 for its removal and 60 for the unlock that comes
    // with it. Leftovers of 2 MiB pay 6 and, having items, also the 25.
    const Case cases[] = {
        {"nothing", [](RigProgress& r) { r.recordReclaim(0, 0); }, 0, 0, 0, 0, false},
        {"negative items alone", [](RigProgress& r) { r.recordReclaim(0, -4); }, 0, 0, 0, 0, false},
        {"items without bytes", [](RigProgress& r) { r.recordReclaim(0, 3); }, 0, 3, 0, 25, true},
        {"bytes, items below zero", [](RigProgress& r) { r.recordReclaim(10 * MiB, -2); }, 10 * MiB, 0, 0, 20, true},
        {"an app of no size", [](RigProgress& r) { r.recordRemoval(0, 0, true); }, 0, 0, 1, 25 + 60, true},
        {"leftovers", [](RigProgress& r) { r.recordRemoval(2 * MiB, 4, false); }, 2 * MiB, 4, 0, 6 + 25, true},
        {"no removal", [](RigProgress& r) { r.recordRemoval(0, -1, false); }, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh, unloaded engine per case, so first-time unlocks can be earned again and no
        // launch pay mixes in.
        auto rig = engine();
        c.act(*rig);
        const auto& s = rig->profile().stats;
        EXPECT_EQ(s.bytesReclaimed, c.bytes) << c.name;
        EXPECT_EQ(s.itemsReclaimed, c.items) << c.name;
        EXPECT_EQ(s.appsUninstalled, c.apps) << c.name;
        EXPECT_EQ(rig->profile().xp, c.paid) << c.name;
        EXPECT_EQ(s.lastReclaimDay.has_value(), c.stamped) << c.name;
        if (c.stamped) { EXPECT_EQ(*s.lastReclaimDay, day(2026, 3, 10)) << c.name; }
    }
    // Counters stop at the top instead of wrapping.
    auto rig = engine();
    // One below the top: adding 5 would wrap round to 3, and a wrapped total would lose all that
    // was counted before.
    rig->profile().stats.bytesReclaimed = std::numeric_limits<quint64>::max() - 1;
    rig->profile().stats.itemsReclaimed = std::numeric_limits<qint64>::max();
    rig->recordReclaim(5, 5);
    EXPECT_EQ(rig->profile().stats.bytesReclaimed, std::numeric_limits<quint64>::max());
    EXPECT_EQ(rig->profile().stats.itemsReclaimed, std::numeric_limits<qint64>::max());
}

TEST_F(RigProgressTest, BenchmarkRunsPayAndRank) {
    auto rig = engine();
    // Stays good for the whole test because rig is not loaded again; it shows the live counters
    // after each run.
    auto& s = rig->profile().stats;
    rig->recordBenchmark(1043);
    EXPECT_EQ(rig->profile().xp, 240); // 40 + 150 for the first tier, 50 for "On the Board"
    // The tier card is raised first, the unlock next and the level last, so in the list they stand
    // the other way round.
    EXPECT_EQ(titles(rig->celebrations()), (QStringList{"Level 2", "On the Board", "Gold"}));
    EXPECT_EQ(rig->celebrations()[2].detail, "+150 XP · A rank you have not held before.");
    EXPECT_EQ(rig->celebrations()[2].symbol, "shield.fill");
    EXPECT_EQ(milestones_, 1);
    EXPECT_EQ(s.benchmarkRuns, 1);
    EXPECT_EQ(s.lastBenchmarkDay, day(2026, 3, 10));

    struct Step {
        // Empty for a run that gave no overall score.
        std::optional<double> composite;
        qint64 paid, slower, comebacks;
        double best;
        QStringList newCards;
    };
    // Put below the 1043 just scored, so the steps start from a round best, with 900 slower and
    // 1010 faster.
    s.bestComposite = 1000;
    // A run that sets no best pays 40, a new best 100 and one that also climbs a tier 250; what
    // comes on top is for unlocks. The run without a score is paid, but counts neither as slower
    // nor as a best. 1010 is a comeback because a slower run came before it, and it sets slower
    // back to 0, so 1090 is none.
    const Step steps[] = {
        {900, 40, 1, 0, 1000, {}},
        {std::nullopt, 40, 1, 0, 1000, {"Level 3"}},
        {1010, 100 + 130, 0, 1, 1010, {"Comeback"}}, // gold to gold: no tier card
        {1090, 100 + 90, 0, 1, 1090, {"Level 4", "Tuner"}},
        {1120, 250 + 200, 0, 1, 1120, {"Level 5", "Ranked", "Platinum"}},
    };
    for (const Step& step : steps) {
        const qint64 before = rig->profile().xp;
        // New cards are told apart by id, because the list holds four at most and older ones drop
        // out, so neither its length nor a position would do.
        QSet<QUuid> old;
        for (const auto& c : rig->celebrations()) old.insert(c.id);
        rig->recordBenchmark(step.composite);
        QStringList added;
        for (const auto& c : rig->celebrations())
            if (!old.contains(c.id)) added << c.title;
        EXPECT_EQ(rig->profile().xp - before, step.paid) << step.best;
        EXPECT_EQ(s.slowerRunsSinceBest, step.slower) << step.best;
        EXPECT_EQ(s.comebacks, step.comebacks) << step.best;
        EXPECT_EQ(s.bestComposite, step.best);
        EXPECT_EQ(added, step.newCards) << step.best;
    }
    EXPECT_TRUE(titles(rig->celebrations()).contains("Platinum"));
    for (const auto& c : rig->celebrations())
        if (c.title == "Platinum") { EXPECT_EQ(c.symbol, "diamond.fill"); }
    // The first run and the five steps, including the one without a score.
    EXPECT_EQ(s.benchmarkRuns, 6);

    // A score of nothing or below is no best, and a tier climb alone does not chime.
    auto fresh = engine();
    fresh->recordBenchmark(-3);
    EXPECT_EQ(fresh->profile().xp, 40);
    // The run counts as slower even though there is no best to compare it with.
    EXPECT_EQ(fresh->profile().stats.slowerRunsSinceBest, 1);
    EXPECT_FALSE(fresh->profile().stats.bestComposite);
    milestones_ = 0;
    // Sets the scene for a tier climb and nothing else: 400 to 600 reaches Silver, the benchmark
    // unlock is already held, no slower run makes it a comeback, and from 1000 XP this run passes
    // no level.
    fresh->profile().stats.bestComposite = 400;
    fresh->profile().stats.slowerRunsSinceBest = 0;
    fresh->profile().unlocked.insert("first-benchmark", clock_->now());
    fresh->profile().xp = 1000;
    fresh->recordBenchmark(600);
    EXPECT_EQ(titles(fresh->celebrations()), QStringList{"Silver"});
    EXPECT_EQ(milestones_, 0);
}

TEST_F(RigProgressTest, EachScanKindPaysOncePerDay) {
    auto rig = engine();
    struct Step {
        RigScanKind kind;
        // Seconds the clock moves before this scan, not after it.
        double advance;
        qint64 paid;
    };
    // The second cache scan comes an hour later on the same day and pays nothing, while storage on
    // that day pays on its own account. A day later cache pays again. Apps completes the set of
    // four kinds, which adds the 110 of an unlock.
    const Step steps[] = {{RigScanKind::cache, 0, 5},    {RigScanKind::cache, 3600, 0},  {RigScanKind::storage, 0, 5},
                          {RigScanKind::cache, 86400, 5}, {RigScanKind::optimize, 0, 5}, {RigScanKind::apps, 0, 5 + 110}};
    for (const Step& step : steps) {
        clock_->advance(step.advance);
        const qint64 before = rig->profile().xp;
        rig->recordScan(step.kind);
        EXPECT_EQ(rig->profile().xp - before, step.paid) << rawValue(step.kind).toStdString();
    }
    EXPECT_EQ(rig->profile().stats.scanTypesCompleted, (QSet<QString>{"cache", "storage", "optimize", "apps"}));
    EXPECT_EQ(rig->profile().stats.scansPaidOn["cache"], day(2026, 3, 11));
    // Each kind keeps its own day: cache moved on to the 11th, storage still shows the 10th.
    EXPECT_EQ(rig->profile().stats.scansPaidOn["storage"], day(2026, 3, 10));
    EXPECT_EQ(rigScanKindFromRaw(u"apps"), RigScanKind::apps);

    // What the day's objectives count as done: stamps of today, and only of today.
    rig->recordReclaim(0, 1);
    ObjectiveInputs in;
    rig->fillDayFlags(in);
    EXPECT_TRUE(in.reclaimedToday);
    EXPECT_TRUE(in.optimizeScannedToday);
    EXPECT_FALSE(in.storageScannedToday); // paid yesterday
    EXPECT_FALSE(in.benchmarkedToday);
    clock_->advance(86400);
    // Filling the same inputs again has to clear the old flags as well as set new ones. The record
    // has not changed, only the date.
    rig->fillDayFlags(in);
    EXPECT_FALSE(in.reclaimedToday || in.optimizeScannedToday);
    // Raw names are compared with their case, so "Apps" is no kind.
    EXPECT_FALSE(rigScanKindFromRaw(u"Apps"));
}

TEST_F(RigProgressTest, ASectionIsRecordedOnce) {
    auto rig = engine();
    QSignalSpy changed(rig.get(), &RigProgress::profileChanged);
    rig->visitSection("settings");
    rig->visitSection("settings");
    EXPECT_EQ(rig->profile().stats.sectionsVisited, QSet<QString>{"settings"});
    // The repeated visit changes nothing and so sends no signal.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(rig->profile().xp, 0);
    // Going through the engine's own list keeps this right when a section is added. Visits pay
    // nothing themselves, but the last missing one has to unlock the achievement.
    for (const QString& name : RigAchievement::trackedSections()) rig->visitSection(name);
    EXPECT_TRUE(rig->profile().unlocked.contains("cartographer"));
}

namespace {

using benchmark::BenchmarkKind;
using benchmark::BenchmarkResult;
using benchmark::BenchmarkRun;

// A result whose score is `score`; an invalid one took 1.2 ms for its one pass.
BenchmarkResult scored(BenchmarkKind kind, double score, bool invalid = false) {
    BenchmarkResult r;
    r.kind = kind;
    // Turns the scoring formula round: a score of 1830 needs a value of 1.83 times the reference.
    r.value = score / 1000 * benchmark::reference(kind);
    r.repetitions = 1;
    // One pass of 1.2 ms is too short to count as a measurement, and that alone makes the reading
    // invalid; its value is left as it is.
    r.seconds = invalid ? 0.0012 : 0.5;
    return r;
}

BenchmarkRun run(QList<BenchmarkResult> results, bool onBattery = false) {
    BenchmarkRun r;
    r.id = QUuid::createUuid();
    // Comparable runs need an optimised build, so battery power is the only thing here that gives
    // a run a warning.
    r.conditions.optimisedBuild = true;
    r.conditions.onBattery = onBattery;
    r.results = std::move(results);
    return r;
}

} // namespace

TEST_F(RigProgressTest, TheBestScoreLosesWhatAnInvalidReadingGaveIt) {
    const auto disk = BenchmarkKind::diskSequentialRead;
    const auto cpu = BenchmarkKind::cpuIntegerSingle;
    // The run the wrong best came from: its one reading is invalid and scores exactly the stored
    // 2450.
    const BenchmarkRun source = run({scored(disk, 2450, true)});
    struct Case {
        const char* name;
        std::optional<double> best;
        // Stored runs, valid and not; a correction needs one whose score, invalid reading
        // included, lies within half a point of the best.
        QList<BenchmarkRun> history;
        std::optional<double> want;
    };
    // 2449.6 is 0.4 away from 2450 and counts as its source, 2449.4 is 0.6 away and does not. In
    // the case of its own valid readings the disk scores about 3159; its geometric mean with 1900
    // is 2450, and without the disk 1900 remains. If only runs with warnings are left, no best
    // remains. A correction may lower the best but not raise it, so 1830 does not replace 1500.
    const Case cases[] = {
        // 1830.4: a score is value ÷ reference × 1000, and the journal cuts its numbers toward zero.
        {"comparable runs support 1830", 2450, {run({scored(disk, 1780)}), source, run({scored(disk, 1830.4)})}, 1830.4},
        {"within half a point", 2450, {run({scored(disk, 2449.6, true)}), run({scored(disk, 1830)})}, 1830},
        {"not within half a point", 2450, {run({scored(disk, 2449.4, true)}), run({scored(disk, 1830)})}, 2450},
        {"its own valid readings", 2450,
         {run({scored(disk, 2450.0 * 2450.0 / 1900.0, true), scored(cpu, 1900)})}, 1900},
        {"every run had a warning", 2450,
         {run({scored(disk, 2450, true)}, true), run({scored(disk, 1830)}, true)}, std::nullopt},
        {"never above the best", 1500, {run({scored(disk, 1500, true)}), run({scored(disk, 1830)})}, 1500},
        {"no invalid reading", 2450, {run({scored(disk, 1780)})}, 2450},
        {"no history", 2450, {}, 2450},
        {"no best", std::nullopt, {source}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = RigProgress::correctedBestComposite(c.best, c.history);
        // Stops on a mismatch, since the next line reads both values.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) { EXPECT_NEAR(*got, *c.want, 1e-6) << c.name; }
    }

    auto rig = engine();
    rig->profile().stats.bestComposite = 2450;
    // An achievement earned under the wrong score; the checks below show that the correction takes
    // back neither it nor any XP.
    rig->profile().unlocked.insert("speed-demon", clock_->now());
    const qint64 xp = rig->profile().xp;
    EXPECT_TRUE(rig->repairBestComposite(cases[0].history));
    EXPECT_NEAR(*rig->profile().stats.bestComposite, 1830.4, 1e-6);
    EXPECT_EQ(rig->profile().xp, xp);
    EXPECT_TRUE(rig->profile().unlocked.contains("speed-demon"));
    EXPECT_TRUE(rig->celebrations().isEmpty());
    const QStringList journal = core::readLastLines(core::DiagnosticsJournal::shared().errorsLogPath(), 1);
    ASSERT_EQ(journal.size(), 1);
    // The journal cuts 1830.4 to 1830, while the profile keeps the full value.
    EXPECT_TRUE(journal.front().endsWith("Stored best benchmark score corrected from an invalid reading (2450 to 1830)."))
        << journal.front().toStdString();
    // The stored best no longer matches the invalid reading, so repeating the repair on every
    // launch does no harm.
    EXPECT_FALSE(rig->repairBestComposite(cases[0].history)); // nothing left to correct
    ASSERT_TRUE(rig->flushPendingSave());
    EXPECT_NEAR(*RigProfile::decode(readAll(path()))->stats.bestComposite, 1830.4, 1e-6);

    // Cleared: the next scored run is a first score again.
    rig->profile().stats.bestComposite = 2450;
    // Entry 4 is the case in which every run had a warning; a row added above it in the table
    // would shift the index.
    EXPECT_TRUE(rig->repairBestComposite(cases[4].history));
    EXPECT_FALSE(rig->profile().stats.bestComposite);
    // A cleared score appears in the journal as 0, while in the profile it is absent, not zero.
    EXPECT_TRUE(core::readLastLines(core::DiagnosticsJournal::shared().errorsLogPath(), 1)
                    .front()
                    .endsWith("(2450 to 0)."));
}
