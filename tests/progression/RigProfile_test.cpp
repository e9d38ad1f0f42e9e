/*
 * Checks the stored progress record: how JSON is read key by key, what is written, and that a save
 * either replaces the file whole or leaves it as it was. Damage costs a key or a collection and is
 * reported through a flag, while text that is no JSON object fails outright. The later tests use
 * real files, and two of them fork a child that runs out of file size or is killed during a save,
 * after which the parent reads what is left.
 */
#include "progression/RigProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrova::progression;

namespace {

QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

// A failed decode is recorded and an empty profile returned, so the remaining checks of the test
// still run.
RigProfile decodeText(const char* json) {
    auto p = RigProfile::decode(QByteArray(json));
    EXPECT_TRUE(p.has_value()) << json;
    return p.value_or(RigProfile{});
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RigProfileStore, ReadsEachKeyOnItsOwn) {
    EXPECT_EQ(decodeText("{}"), RigProfile{});
    EXPECT_EQ(decodeText(R"({"xp": 300})").xp, 300);
    // A whole number written as a double is accepted. The loop below shows what is not: a string,
    // a fraction, a value beyond the range and null all leave xp at 0.
    EXPECT_EQ(decodeText(R"({"xp": 300.0})").xp, 300);
    for (const char* json : {R"({"xp": "300"})", R"({"xp": 2.5})", R"({"xp": 1e30})", R"({"xp": null})"})
        EXPECT_EQ(decodeText(json).xp, 0) << json;

    // An older file without the two newest counters keeps the rest.
    const RigProfile older = decodeText(R"({"xp": 40, "stats": {"benchmarkRuns": 2, "dayStreak": 3,
        "sectionsVisited": ["cpu", "memory"], "memoryFreed": 18446744073709551615}})");
    EXPECT_EQ(older.stats.benchmarkRuns, 2);
    EXPECT_EQ(older.stats.dayStreak, 3);
    EXPECT_EQ(older.stats.sectionsVisited, (QSet<QString>{"cpu", "memory"}));
    // The largest 64-bit value has to survive exactly, which a detour through double would not
    // allow.
    EXPECT_EQ(older.stats.memoryFreed, std::numeric_limits<quint64>::max());
    EXPECT_EQ(older.stats.comebacks, 0);
    EXPECT_EQ(older.stats.boardsCleared, 0);

    // One bad element empties its whole collection, and nothing else.
    const RigProfile fractional = decodeText(R"({"xp": 12, "stats": {"daysActive": 4,
        "scanTypesCompleted": ["cache", 7], "bytesReclaimed": -5, "itemsReclaimed": 9},
        "unlocked": {"first-reclaim": "2025-03-14T09:26:53Z", "streak-3": "2025-03-14T09:26:53.250Z"},
        "firstSeen": "2025-03-14T09:26:53Z", "lastSeenDay": "yesterday"})");
    // The first unlock date is fine, but the second has a fraction of a second, which is not
    // accepted, and that empties the whole map. In the same way the number 7 empties
    // scanTypesCompleted and -5 reads as 0 bytes.
    EXPECT_TRUE(fractional.unlocked.isEmpty());
    EXPECT_EQ(fractional.xp, 12);
    EXPECT_EQ(fractional.stats.daysActive, 4);
    EXPECT_TRUE(fractional.stats.scanTypesCompleted.isEmpty());
    EXPECT_EQ(fractional.stats.bytesReclaimed, 0u);
    EXPECT_EQ(fractional.stats.itemsReclaimed, 9);
    EXPECT_EQ(fractional.firstSeen, utc("2025-03-14T09:26:53Z"));
    EXPECT_FALSE(fractional.lastSeenDay);

    EXPECT_EQ(decodeText(R"({"stats": [1, 2]})").stats, RigStats{});

    // A number beyond any double costs its own key, also inside a string-free stretch of the record;
    // the same text inside a string is left alone. Any key that could not be read says so.
    const struct {
        // Input, then the values that should survive it. 1e400 is too large for a double and costs
        // only its own key, while 1e308 still fits and is no damage. An unknown key such as
        // futureKey is skipped without setting the flag.
        const char* json;
        qint64 xp;
        qint64 runs;
        bool damaged;
    } partly[] = {
        {R"({"xp": 1000, "stats": {"benchmarkRuns": 1e400}})", 1000, 0, true},
        {R"({"xp": -1e400, "stats": {"benchmarkRuns": 4, "sectionsVisited": ["1e400"]}})", 0, 4, true},
        {R"({"xp": "1000", "stats": {"benchmarkRuns": 4}})", 0, 4, true},
        {R"({"xp": 1000, "stats": {"benchmarkRuns": 4}, "lastSeenDay": 5})", 1000, 4, true},
        {R"({"xp": 1000, "stats": {"benchmarkRuns": 4}, "futureKey": [1]})", 1000, 4, false},
        {R"({"xp": 1000, "stats": {"benchmarkRuns": 4, "bestComposite": 1e308}})", 1000, 4, false},
    };
    for (const auto& c : partly) {
        // Starts as false for each record, so a true can only come from this decode.
        bool damaged = false;
        const auto p = RigProfile::decode(QByteArray(c.json), &damaged);
        ASSERT_TRUE(p) << c.json;
        EXPECT_EQ(p->xp, c.xp) << c.json;
        EXPECT_EQ(p->stats.benchmarkRuns, c.runs) << c.json;
        EXPECT_EQ(damaged, c.damaged) << c.json;
    }
    EXPECT_EQ(decodeText(R"({"xp": 3, "stats": {"sectionsVisited": ["1e400"]}})").stats.sectionsVisited,
              QSet<QString>{"1e400"});
    // Empty text, an array, a bare number, an object cut short and bytes that are not UTF-8 give
    // no profile at all, unlike "{}", which gives an empty one.
    for (const char* notAnObject : {"", "[]", "300", "{\"xp\": 3", "\xff\xfe"})
        EXPECT_FALSE(RigProfile::decode(QByteArray(notAnObject))) << notAnObject;
}

TEST(RigProfileStore, WritesWhatItReadsBack) {
    RigProfile p;
    EXPECT_EQ(RigProfile::decode(p.encode()), p);
    const auto bare = nlohmann::json::parse(p.encode().toStdString());
    EXPECT_TRUE(bare.contains("xp") && bare.contains("stats") && bare.contains("unlocked"));
    // Optionals without a value are left out instead of being written as null; reading null back
    // would be a different case.
    EXPECT_FALSE(bare.contains("firstSeen") || bare.contains("lastSeenDay"));
    EXPECT_FALSE(bare["stats"].contains("bestComposite") || bare["stats"].contains("lastReclaimDay") ||
                 bare["stats"].contains("lastBenchmarkDay"));
    // The number goes up with each counter added to the record, so a new field has to be entered
    // here too.
    EXPECT_EQ(bare["stats"].size(), 17u); // twenty less the three absent optionals

    p.xp = std::numeric_limits<qint64>::max();
    p.stats.bytesReclaimed = std::numeric_limits<quint64>::max();
    p.stats.bestComposite = 1043.25;
    p.stats.sectionsVisited = {"cpu", "guide"};
    p.stats.scansPaidOn = {{"cache", utc("2025-03-13T23:00:00Z")}};
    p.stats.lastBenchmarkDay = utc("2025-03-13T23:00:00Z");
    p.unlocked = {{"first-reclaim", utc("2025-03-14T09:26:53.999Z")}};
    p.firstSeen = utc("2025-03-14T09:26:53.400Z");
    const QByteArray bytes = p.encode();
    // Looked up in the raw text, because a parser on this side could hide a number written in
    // floating-point form.
    EXPECT_TRUE(bytes.contains("\"bytesReclaimed\": 18446744073709551615"));
    EXPECT_TRUE(bytes.contains("\"first-reclaim\": \"2025-03-14T09:26:53Z\""));
    EXPECT_TRUE(bytes.contains("\n  \"stats\": {\n")); // pretty-printed

    const auto back = RigProfile::decode(bytes);
    ASSERT_TRUE(back);
    // Dates come back cut to the whole second; everything else exactly.
    RigProfile expected = p;
    // Fractions are cut, not rounded: 53.999 s becomes 53, not 54.
    expected.unlocked["first-reclaim"] = utc("2025-03-14T09:26:53Z");
    expected.firstSeen = utc("2025-03-14T09:26:53Z");
    EXPECT_EQ(*back, expected);
}

TEST(RigProfileStore, WriteCreatesTheFolderAndNeverLeavesAPartialFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Kestrova/rig-profile.json");
    RigProfile p;
    p.xp = 300;
    ASSERT_TRUE(RigProfile::write(p, path));
    EXPECT_EQ(RigProfile::decode(readAll(path))->xp, 300);

    // A folder that cannot be made (a file stands where it would go) fails, as do paths that would land
    // anywhere but where the user's data lives.
    ASSERT_TRUE(QFile(dir.filePath("blocked")).open(QIODevice::WriteOnly));
    EXPECT_FALSE(RigProfile::write(p, dir.filePath("blocked/Kestrova/rig-profile.json")));
    // An empty path and a relative one are both refused, since a relative one would depend on the
    // current folder.
    EXPECT_FALSE(RigProfile::write(p, QString()));
    EXPECT_FALSE(RigProfile::write(p, "Kestrova/rig-profile.json"));

    // The target is a folder: the write fails and the folder with its content stays.
    const QString occupied = dir.filePath("occupied/rig-profile.json");
    ASSERT_TRUE(QDir().mkpath(occupied));
    ASSERT_TRUE(QFile(occupied + "/keep").open(QIODevice::WriteOnly));
    EXPECT_FALSE(RigProfile::write(p, occupied));
    EXPECT_TRUE(QFile::exists(occupied + "/keep"));
    // Looks at the folder around the target, where a leftover temporary file would lie; the target
    // itself is a folder and is not counted among files.
    EXPECT_EQ(QDir(dir.filePath("occupied")).entryList(QDir::Files).size(), 0); // no temporary left behind
}

TEST(RigProfileStore, AWriteThatFailsPartWayKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rig-profile.json");
    RigProfile old;
    old.xp = 300;
    ASSERT_TRUE(RigProfile::write(old, path));
    const QByteArray before = readAll(path);
    // In a child whose files may not grow past 4 KiB, a large record cannot be written to the end.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ would end the child at the limit. Ignored, it lets the write call
        // fail with an error, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        RigProfile big;
        // 2000 names of at least 9 characters come to more than 18000 bytes, well past the 4096
        // allowed.
        for (int i = 0; i < 2000; ++i) big.stats.sectionsVisited.insert(QStringLiteral("section-%1").arg(i));
        // _exit skips destructors; a normal return would let the child's copy of dir delete the
        // folder the parent is about to check. Status 0 means the write reported its failure, as
        // it should.
        _exit(RigProfile::write(big, path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"rig-profile.json"});
}

TEST(RigProfileStore, AKillDuringASaveLeavesAReadableFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rig-profile.json");
    RigProfile big;
    // The large record makes a save slow enough for the kill to land inside one.
    for (int i = 0; i < 20000; ++i) big.stats.sectionsVisited.insert(QStringLiteral("section-%1").arg(i));
    ASSERT_TRUE(RigProfile::write(big, path));
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RigProfile p = big;
            // Has no way out: the child saves until it is killed, so it never reaches the parent's
            // code below.
            for (qint64 i = 0;; ++i) {
                p.xp = i;
                RigProfile::write(p, path);
            }
        }
        // The kill comes after 30, 47, 64, 81 and 98 ms, so the rounds hit different points of a
        // save.
        usleep(30000 + round * 17000);
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing writes while the file is read.
        waitpid(child, &status, 0);
        const auto read = RigProfile::decode(readAll(path));
        ASSERT_TRUE(read) << "round " << round;
        // Whichever save was the last to finish, its record holds all 20000 names. The xp is not
        // compared, as it depends on how far the child got.
        EXPECT_EQ(read->stats.sectionsVisited.size(), 20000);
    }
}
