/*
 * Exercises the checkpoint that holds running token tallies, read offsets per transcript and the
 * ids of messages already counted, both in memory and through a save to disk. Usage enters through
 * record, which adds straight to the tallies, or through recordLine, which uses the message ids to
 * tell a new line from a repeat or a copy. The state leaves through encode or write and returns
 * through decode or load, and comparing whole checkpoints shows that nothing was lost on the way.
 * Later tests push JSON lines through the parser first, and the last one checks the local day keys
 * under which usage is filed.
 */
#include "aiusage/LedgerCheckpoint.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/TranscriptParser.h"

#include "TestEnv.h"
#include "core/Iso8601.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrova::aiusage;

namespace {

// The parse result is dereferenced unchecked, so callers must pass a valid ISO 8601 literal.
QDateTime at(const char* text) {
    return *kestrova::core::parseIso8601(QString::fromLatin1(text));
}

// The three cache counts get different non-zero values so that a mixed-up field shows in a sum:
// two records give a cacheWrite1h of 3 + 3 = 6, where the 5-minute field would give 4. The project
// is fixed, so all these records share one project bucket.
TokenUsageRecord rec(const char* when, std::int64_t in, std::int64_t out, QString source = "Claude Code",
                     QString model = "claude-sonnet-4-5") {
    TokenUsageRecord r;
    r.timestamp = at(when);
    r.model = std::move(model);
    r.project = "/home/dev/app";
    r.source = std::move(source);
    r.inputTokens = in;
    r.outputTokens = out;
    r.cacheReadTokens = 1;
    r.cacheWrite5mTokens = 2;
    r.cacheWrite1hTokens = 3;
    return r;
}

// A file that cannot be opened reads as empty, just like a file without content. A test that
// depends on the content must therefore check for emptiness itself.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(LedgerCheckpointTest, RecordFilesUnderEveryBucketAndKeepsTheLatestActivity) {
    // Both orders are tried. With the 09:15 record first and the 08:00 record second, lastActivity
    // must still be 09:15, so it has to be a maximum and not the value written last.
    for (bool reversed : {false, true}) {
        LedgerCheckpoint c;
        auto early = rec("2025-01-31T08:00:00Z", 10, 1), late = rec("2025-01-31T09:15:00Z", 5, 2);
        if (reversed) std::swap(early, late);
        c.record(early, "2025-01-31");
        c.record(late, "2025-01-31");
        const TokenCounts& day = c.byDay["2025-01-31"]["claude-sonnet-4-5"];
        EXPECT_EQ(day.turns, 2);
        EXPECT_EQ(day.input, 15);
        EXPECT_EQ(day.cacheWrite1h, 6);
        EXPECT_EQ(day.lastActivity, at("2025-01-31T09:15:00Z"));
        // The day bucket was checked field by field above, so comparing the other three groupings
        // with it covers all their fields at once.
        EXPECT_EQ(c.byModel["claude-sonnet-4-5"], day);
        EXPECT_EQ(c.byProject["/home/dev/app"]["claude-sonnet-4-5"], day);
        EXPECT_EQ(c.bySource["Claude Code"]["claude-sonnet-4-5"], day);
    }
    LedgerCheckpoint c;
    // An empty source gets no bucket of its own, while the same record is still filed by model,
    // day and project.
    c.record(rec("2025-01-31T08:00:00Z", 1, 1, ""), "2025-01-31");
    EXPECT_TRUE(c.bySource.isEmpty());
    EXPECT_EQ(c.byModel.size(), 1);
    EXPECT_EQ(c.byDay.size(), 1);
    EXPECT_EQ(c.byProject.size(), 1);
}

TEST(LedgerCheckpointTest, SumsSaturate) {
    LedgerCheckpoint c;
    // Two times 9.0e18 is 1.8e19, above the signed 64-bit maximum of about 9.22e18. The sum must
    // stop at that maximum; wrapping around would turn the tally negative.
    c.record(rec("2025-01-31T08:00:00Z", 9000000000000000000, 0), "2025-01-31");
    c.record(rec("2025-01-31T08:00:00Z", 9000000000000000000, 0), "2025-01-31");
    EXPECT_EQ(c.byModel["claude-sonnet-4-5"].input, INT64_MAX);
}

TEST(LedgerCheckpointTest, PruneKeepsThe400LatestDays) {
    LedgerCheckpoint c;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < 400; ++i) {
        const QString day = first.addDays(i).toString("yyyy-MM-dd");
        // The records all carry the same timestamp and differ only in the day key passed in, so
        // pruning has to go by the key. Each day i owns exactly one message, msg_i, which lets the
        // checks below tie a dropped day to its dropped id.
        c.recordLine("/t/a.jsonl", {QString("msg_%1").arg(i), ""}, rec("2024-06-01T00:00:00Z", 1, 1), day);
    }
    // Exactly 400 days are within the limit, so this first call must remove nothing.
    c.pruneDays();
    EXPECT_EQ(c.byDay.size(), 400);
    EXPECT_EQ(c.countedMessages.size(), 400);

    // Day 401 counted from 2024-01-01 is 2025-02-04, since 2024 is a leap year. It pushes out only
    // the oldest day. This record goes in without message ids, so it adds nothing to
    // countedMessages.
    c.record(rec("2025-06-01T00:00:00Z", 1, 1), first.addDays(400).toString("yyyy-MM-dd"));
    c.pruneDays();
    EXPECT_EQ(c.byDay.size(), 400);
    EXPECT_FALSE(c.byDay.contains("2024-01-01"));
    EXPECT_TRUE(c.byDay.contains("2024-01-02"));
    EXPECT_FALSE(c.countedMessages.contains({"msg_0", ""})) << "counted messages go with their day";
    EXPECT_TRUE(c.countedMessages.contains({"msg_1", ""}));
    EXPECT_EQ(c.byModel["claude-sonnet-4-5"].turns, 401) << "other tallies are never pruned";
}

TEST(LedgerCheckpointTest, CountedMessagesFindEveryIdAndCompareAsASet) {
    CountedMessages a, b;
    // Enough entries to grow the table several times.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(a.add({QString("msg_%1").arg(i), QString("req_%1").arg(i)}, i < 2500 ? "2025-01-01" : "2025-01-02"));
    // The same pairs go in backwards, so the two tables are built in a different order and
    // equality has to look at content alone.
    for (int i = 4999; i >= 0; --i)
        b.add({QString("msg_%1").arg(i), QString("req_%1").arg(i)}, i < 2500 ? "2025-01-01" : "2025-01-02");
    EXPECT_EQ(a.size(), 5000);
    // add reports whether the pair was new and leaves the day of a known pair alone.
    EXPECT_FALSE(a.add({"msg_7", "req_7"}, "2025-01-02")) << "already there, its day unchanged";
    EXPECT_EQ(a.day({"msg_7", "req_7"}), "2025-01-01");
    EXPECT_EQ(a, b) << "the order they came in does not matter";
    EXPECT_FALSE(a.contains({"msg_7", "req_8"}));
    // If the two ids were simply joined into one key, this pair would read the same as msg_7 with
    // req_7 and be found by mistake.
    EXPECT_FALSE(a.contains({"msg_7req_7", ""})) << "the two ids are not one text";

    // Unlike add, set overwrites the day of a known pair. msg_7 moves from 1 to 2 January here,
    // which also decides the count after the removal below.
    b.set({"msg_7", "req_7"}, "2025-01-02");
    EXPECT_NE(a, b) << "same ids, another day";
    CountedMessages copy = b;
    copy.add({"new", ""}, "2025-01-03");
    // Entries of the given day itself stay. The copy holds 5001 entries, loses the 5000 dated
    // before 3 January and keeps the one just added.
    copy.removeBefore("2025-01-03");
    EXPECT_EQ(b.size(), 5000) << "a copy changes on its own";
    EXPECT_EQ(copy.size(), 1);
    b.removeBefore("2025-01-02");
    // The 2500 entries of 2 January remain, plus msg_7, which was moved to that day.
    EXPECT_EQ(b.size(), 2501);
    EXPECT_EQ(b.day({"msg_7", "req_7"}), "2025-01-02");
    EXPECT_FALSE(b.contains({"msg_8", "req_8"}));
    EXPECT_TRUE(b.contains({"msg_4999", "req_4999"}));
    // A removed pair counts as unknown again, so adding it succeeds with a new day.
    EXPECT_TRUE(b.add({"msg_8", "req_8"}, "2025-01-03"));

    // Stored by day; ids listed under two days belong to the later one, as they always did.
    const auto decoded = LedgerCheckpoint::decode(
        R"({"version":1,"countedMessages":{"2025-01-01":[["m","r"],["ü","x"]],"2025-01-02":[["m","r"]]}})");
    ASSERT_TRUE(decoded);
    // Three listed pairs make two entries because m with r appears twice. The pair with the
    // non-ASCII id has to survive the encoding round trip below as well.
    EXPECT_EQ(decoded->countedMessages.size(), 2);
    EXPECT_EQ(decoded->countedMessages.day({"m", "r"}), "2025-01-02");
    EXPECT_EQ(LedgerCheckpoint::decode(decoded->encode())->countedMessages, decoded->countedMessages);
}

// decode gives no value only when the bytes are not a JSON object. Inside an object, an unreadable
// entry is dropped by itself and its neighbours are kept, and the optional second argument reports
// that this happened.
TEST(LedgerCheckpointTest, ReadingIsLenientPerMember) {
    const auto loaded =
        LedgerCheckpoint::decode(readAll(kestrova::test::fixture("aiusage/checkpoint-missing-turns.json")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->version, 1);
    EXPECT_TRUE(loaded->byModel.isEmpty()) << "its one tallies object lacks \"turns\"";
    EXPECT_EQ(loaded->offsets.value("/home/u/.claude/projects/-home-u-app/s1.jsonl"), 48213u);
    EXPECT_EQ(loaded->byDay["2025-01-31"]["claude-sonnet-4-5"].turns, 12);
    EXPECT_EQ(loaded->byProject["/home/u/app"]["claude-sonnet-4-5"].lastActivity, std::nullopt);
    EXPECT_EQ(loaded->bySource.size(), 1);

    // The closing brace is left off so that a case can append further members, such as
    // lastActivity, before it closes the object.
    const QByteArray counts =
        R"({"input":1,"output":2,"cacheRead":3,"cacheWrite5m":4,"cacheWrite1h":5,"turns":6)";
    // A bad entry drops itself only, and says the file was damaged.
    const struct {
        QByteArray json;
        bool object;
        // A missing or mistyped version reads as 0 and does not count as damage. Version 2 also
        // decodes normally here; refusing it is the job of load, as a later test shows.
        std::int64_t version;
        // Offsets must be whole numbers from 0 up to the unsigned 64-bit maximum: -1 and 1.5 are
        // dropped, while 18446744073709551615 is accepted. The columns give how many entries
        // survive, not how many were listed.
        qsizetype offsets, models;
        // A lastActivity that is null, has a fraction of a second or uses an offset such as +01:00
        // discards its whole tally. Leaving the member out is fine, and an unknown extra member is
        // ignored.
        bool damaged;
    } cases[] = {
        {R"({"version":2,"offsets":{"/a":1}})", true, 2, 1, 0, false},
        {R"({"offsets":{"/a":1}})", true, 0, 1, 0, false},
        {R"({"version":"1","offsets":{"/a":1}})", true, 0, 1, 0, false},
        {R"([{"version":1}])", false, 0, 0, 0, false},
        {"garbage", false, 0, 0, 0, false},
        {R"({"version":1,"offsets":{"/a":1,"/b":-1}})", true, 1, 1, 0, true},
        {R"({"version":1,"offsets":{"/a":1,"/b":1.5}})", true, 1, 1, 0, true},
        {R"({"version":1,"offsets":{"/a":18446744073709551615}})", true, 1, 1, 0, false},
        {R"({"version":1,"offsets":[1],"byModel":{"m":)" + counts + "}}}", true, 1, 0, 1, true},
        {R"({"version":1,"byModel":{"m":)" + counts + R"(,"lastActivity":"2025-01-31T09:15:00Z"}}})", true, 1,
         0, 1, false},
        {R"({"version":1,"byModel":{"m":)" + counts + R"(,"lastActivity":"2025-01-31T09:15:00.5Z"}}})", true,
         1, 0, 0, true},
        {R"({"version":1,"byModel":{"m":)" + counts + R"(,"lastActivity":"2025-01-31T10:15:00+01:00"}}})",
         true, 1, 0, 0, true},
        {R"({"version":1,"byModel":{"m":)" + counts + R"(,"lastActivity":null}}})", true, 1, 0, 0, true},
        {R"({"version":1,"byModel":{"m":)" + counts + R"(,"extra":[]},"n":{"turns":1}}})", true, 1, 0, 1, true},
        {R"({"version":1,"byDay":{"2025-01-31":{"m":)" + counts + R"(},"x":{"turns":1}}}})", true, 1, 0, 0, true},
        {R"({"version":1,"countedMessages":{"2025-01-31":[["a","b"],[1]]}})", true, 1, 0, 0, true},
    };
    for (const auto& c : cases) {
        bool damaged = false;
        const auto d = LedgerCheckpoint::decode(c.json, &damaged);
        ASSERT_EQ(d.has_value(), c.object) << c.json.constData();
        // Input that is not an object has nothing more to compare, so the remaining columns of
        // those cases are not used.
        if (!d) continue;
        EXPECT_EQ(d->version, c.version) << c.json.constData();
        EXPECT_EQ(d->offsets.size(), c.offsets) << c.json.constData();
        EXPECT_EQ(d->byModel.size(), c.models) << c.json.constData();
        EXPECT_EQ(damaged, c.damaged) << c.json.constData();
    }
}

// A file with bad entries: what could be read is used, the file as it was is kept once, a transcript
// whose offset was bad is not read again (its turns are already in the tallies), and the next save
// writes what was read, after which nothing more is set aside.
TEST(LedgerCheckpointTest, ADamagedEntryIsDroppedAndTheFileKeptOnce) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/token-ledger.json";
    const QString transcript = dir.path() + "/generic.jsonl";
    // The content need not be a readable transcript, because only its length of 5000 bytes
    // matters: it is what the bad offset gets replaced with.
    ASSERT_TRUE(kestrova::test::writeFile(transcript, QByteArray(5000, 'x')));
    const QByteArray counts =
        R"({"input":1,"output":2,"cacheRead":3,"cacheWrite5m":4,"cacheWrite1h":5,"turns":50})";
    // Four situations in one file: a bad offset for a transcript that exists, a bad offset for one
    // that does not, a good offset, and a tally without most of its counts next to a complete one.
    const QByteArray original = R"({"version":1,"offsets":{")" + transcript.toUtf8() + R"(":-1,"/gone.jsonl":-7,"/ok":9},)"
                                R"("byModel":{"good":)" + counts + R"(,"bad":{"input":1}},)"
                                R"("bySource":{"Generic":{"good":)" + counts + "}}}";
    ASSERT_TRUE(kestrova::test::writeFile(path, original));

    const LoadedCheckpoint first = LedgerCheckpoint::load(path);
    ASSERT_TRUE(first.keptAside);
    EXPECT_TRUE(first.partlyRead);
    EXPECT_EQ(readAll(*first.keptAside), original);
    EXPECT_EQ(readAll(path), original) << "the file stays until a save replaces it";
    // The incomplete tally is left out entirely; it is not filled up with zeros.
    EXPECT_EQ(first.checkpoint.byModel.keys(), QStringList{"good"});
    EXPECT_EQ(first.checkpoint.byModel["good"].turns, 50);
    EXPECT_EQ(first.checkpoint.bySource["Generic"]["good"].turns, 50);
    EXPECT_EQ(first.checkpoint.offsets.value(transcript), 5000u) << "read up to its present end";
    // With no file there is no present end to fall back on, so the entry goes.
    EXPECT_FALSE(first.checkpoint.offsets.contains("/gone.jsonl"));
    EXPECT_EQ(first.checkpoint.offsets.value("/ok"), 9u);

    ASSERT_TRUE(first.checkpoint.write(path));
    const LoadedCheckpoint second = LedgerCheckpoint::load(path);
    // The save wrote only readable entries, so the second load finds no damage and makes no
    // further copy. The wildcard below would catch a second one under a numbered name.
    EXPECT_FALSE(second.keptAside);
    EXPECT_EQ(second.checkpoint, first.checkpoint);
    EXPECT_EQ(QDir(dir.path()).entryList({"token-ledger.json.corrupt*"}).size(), 1);
}

TEST(LedgerCheckpointTest, WriteCreatesTheFolderAndReadsBackEqual) {
    QTemporaryDir dir;
    // Two levels of folders are missing, so write has to create the whole path.
    const QString path = dir.path() + "/not/yet/token-ledger.json";
    LedgerCheckpoint c;
    c.offsets.insert("/home/u/.claude/projects/p/s.jsonl", 48213);
    // The largest offset shows that the number is stored exactly; passing through a double would
    // lose digits above 2^53.
    c.offsets.insert("/huge", UINT64_MAX);
    // Filing through recordLine makes the message ids part of the round trip, which a plain record
    // would not.
    c.recordLine("/t/a.jsonl", {"msg_1", "req_1"}, rec("2025-01-31T09:15:00Z", 3, 4), "2025-01-31");
    // Together with the 3 input tokens above, this sum saturates in the model tally, so the limit
    // value itself is also written and read back. The other source gives a second source bucket.
    c.record(rec("2025-01-31T09:16:00Z", INT64_MAX, 1, "Agents"), "2025-01-31");
    ASSERT_TRUE(c.write(path));
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains('\n')) << "compact";
    EXPECT_TRUE(bytes.contains("\"lastActivity\":\"2025-01-31T09:16:00Z\""));
    const LoadedCheckpoint loaded = LedgerCheckpoint::load(path);
    EXPECT_FALSE(loaded.keptAside);
    EXPECT_EQ(loaded.checkpoint, c);

    // Fractions of a second are not kept.
    LedgerCheckpoint fraction;
    fraction.record(rec("2025-01-31T09:15:00.750Z", 1, 1), "2025-01-31");
    ASSERT_TRUE(fraction.write(path));
    // The time is cut off, not rounded: 09:15:00.750 becomes 09:15:00 and not 09:15:01.
    EXPECT_EQ(LedgerCheckpoint::load(path).checkpoint.byModel["claude-sonnet-4-5"].lastActivity,
              at("2025-01-31T09:15:00Z"));
}

TEST(LedgerCheckpointTest, WriteFailureReturnsFalseAndKeepsTheOldFile) {
    QTemporaryDir dir;
    // A plain file stands where a folder would be needed, so creating the folder fails for every
    // user, root included.
    const QString blocker = dir.path() + "/file";
    ASSERT_TRUE(kestrova::test::writeFile(blocker, "x"));
    EXPECT_FALSE(LedgerCheckpoint{}.write(blocker + "/token-ledger.json"));
    const QString path = dir.path() + "/token-ledger.json";
    ASSERT_TRUE(LedgerCheckpoint{}.write(path));
    const QByteArray before = readAll(path);
    // Without write permission on the folder no new file can be made in it, while the existing
    // ledger stays readable for the comparison below.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    LedgerCheckpoint changed;
    changed.offsets.insert("/a", 1);
    const bool written = changed.write(path);
    // Permissions come back before any check, since the temporary folder can only be emptied and
    // removed when it is writable again.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root is not bound by folder permissions, so for that user the write may succeed and both
    // outcomes are accepted.
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);
    }
    if (!written) {
        EXPECT_EQ(readAll(path), before);
    }
}

TEST(LedgerCheckpointTest, UnusableFileIsKeptAsideBeforeTheNextSave) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/token-ledger.json";
    const QByteArray garbage = readAll(kestrova::test::fixture("aiusage/checkpoint-garbage.json"));
    // A fixture that could not be read would also come back empty, and the test would then run on
    // the wrong input.
    ASSERT_FALSE(garbage.isEmpty());
    // The second content is well-formed JSON with another version number. It is handled like
    // garbage: nothing is taken from it, not even its valid offset.
    for (const QByteArray& contents : {garbage, QByteArray(R"({"version":2,"offsets":{"/a":1}})")}) {
        ASSERT_TRUE(kestrova::test::writeFile(path, contents));
        const LoadedCheckpoint loaded = LedgerCheckpoint::load(path);
        EXPECT_EQ(loaded.checkpoint, LedgerCheckpoint{});
        ASSERT_TRUE(loaded.keptAside);
        EXPECT_EQ(readAll(*loaded.keptAside), contents);
        ASSERT_TRUE(loaded.checkpoint.write(path));
        EXPECT_EQ(readAll(*loaded.keptAside), contents) << "the save does not touch the copy";
    }
    // Both rounds use the same path. The first copy takes the plain name, and the second finds it
    // in use and gets a number, so no earlier copy is overwritten.
    EXPECT_TRUE(QFile::exists(path + ".corrupt"));
    EXPECT_TRUE(QFile::exists(path + ".corrupt.1"));
    // A missing file is a normal first start and leaves nothing to keep.
    EXPECT_FALSE(LedgerCheckpoint::load(dir.path() + "/missing.json").keptAside);
    EXPECT_TRUE(LedgerCheckpoint::fileURL().endsWith("/Kestrova/token-ledger.json"));
}

// The lines of one message, as the parser reads them from a transcript.
struct Dedupe : ::testing::Test {
    TranscriptParser parser;
    LedgerCheckpoint c;
    // Joins parser and checkpoint: the line is parsed, then filed under the local day of its own
    // timestamp. The line must yield a record, because it is dereferenced right after the check.
    LedgerCheckpoint::Filing file(const QString& path, const std::string& line) {
        const ParsedLine p = parser.parse(line, TranscriptFormat::claudeCode, "Claude Code", "/t");
        EXPECT_TRUE(p.record) << line;
        return c.recordLine(path, p.ids, *p.record, TokenLedger::dayKey(p.record->timestamp));
    }
    // A null id leaves its member out of the JSON altogether, which is different from an empty
    // text. The request id sits at the top level and the message id inside the message object. The
    // timestamp is fixed, so all lines fall on one day.
    static std::string line(const char* messageId, const char* requestId, int output, int input = 3) {
        std::string ids;
        std::string message = R"("model":"claude-sonnet-4-5")";
        if (messageId) message += std::string(R"(,"id":")") + messageId + '"';
        if (requestId) ids = std::string(R"("requestId":")") + requestId + R"(",)";
        return R"({"type":"assistant",)" + ids +
               R"("timestamp":"2025-11-23T10:15:42Z","cwd":"/home/dev/app","message":{)" + message +
               R"(,"usage":{"input_tokens":)" + std::to_string(input) + R"(,"output_tokens":)" +
               std::to_string(output) + "}}}";
    }
    // Looked up anew on each call, so it stays correct after a test replaces the checkpoint with a
    // loaded one.
    const TokenCounts& model() { return c.byModel["claude-sonnet-4-5"]; }
};

TEST_F(Dedupe, OneMessageOverThreeLinesCountsOnce) {
    using F = LedgerCheckpoint::Filing;
    EXPECT_EQ(file("/t/a.jsonl", line("msg_1", "req_1", 9)), F::counted);
    EXPECT_EQ(file("/t/a.jsonl", line("msg_1", "req_1", 9)), F::merged);
    // The merge adds only the growth: 9, then 0, then 201, which makes 210. Adding each line in
    // full would give 228.
    EXPECT_EQ(file("/t/a.jsonl", line("msg_1", "req_1", 210)), F::merged);
    EXPECT_EQ(model().turns, 1);
    EXPECT_EQ(model().output, 210) << "usage that grows between lines counts its largest value";
    EXPECT_EQ(model().input, 3);
    // The growth has to reach the other groupings too, or the day and source sums would stay at
    // the first line's 9.
    EXPECT_EQ(c.byDay[TokenLedger::dayKey(at("2025-11-23T10:15:42Z"))]["claude-sonnet-4-5"], model());
    EXPECT_EQ(c.bySource["Claude Code"]["claude-sonnet-4-5"], model());
    // A smaller repeat takes nothing away.
    EXPECT_EQ(file("/t/a.jsonl", line("msg_1", "req_1", 5, 1)), F::merged);
    EXPECT_EQ(model().output, 210);
    EXPECT_EQ(model().input, 3);
    // The next message counts.
    EXPECT_EQ(file("/t/a.jsonl", line("msg_2", "req_2", 1)), F::counted);
    EXPECT_EQ(model().turns, 2);
}

TEST_F(Dedupe, AcrossScansAndInACopyInASecondFile) {
    using F = LedgerCheckpoint::Filing;
    file("/t/a.jsonl", line("msg_1", "req_1", 9));
    // The next scan starts from a checkpoint saved and loaded again.
    QTemporaryDir dir;
    ASSERT_TRUE(c.write(dir.path() + "/l.json"));
    // Everything needed to recognise the last line must come from the file now, including the
    // usage already counted: the next line may add only 11 to the stored 9.
    c = LedgerCheckpoint::load(dir.path() + "/l.json").checkpoint;
    EXPECT_EQ(file("/t/a.jsonl", line("msg_1", "req_1", 20)), F::merged);
    EXPECT_EQ(model().output, 20);
    // A resumed session copies earlier lines into its new file.
    EXPECT_EQ(file("/t/b.jsonl", line("msg_1", "req_1", 20)), F::alreadyCounted);
    EXPECT_EQ(file("/t/b.jsonl", line("msg_1", "req_1", 20)), F::alreadyCounted);
    EXPECT_EQ(file("/t/b.jsonl", line("msg_3", "req_3", 1)), F::counted);
    EXPECT_EQ(model().turns, 2);
    // 20 from the first message plus 1 from msg_3; the two copied lines add nothing.
    EXPECT_EQ(model().output, 21);
}

TEST_F(Dedupe, LinesWithOnlyARequestIdOrNoIds) {
    using F = LedgerCheckpoint::Filing;
    // A request id alone is enough to recognise a message: 4 grows to 6, and the second request
    // adds 1, which makes 7.
    EXPECT_EQ(file("/t/a.jsonl", line(nullptr, "req_1", 4)), F::counted);
    EXPECT_EQ(file("/t/a.jsonl", line(nullptr, "req_1", 6)), F::merged);
    EXPECT_EQ(file("/t/a.jsonl", line(nullptr, "req_2", 1)), F::counted);
    EXPECT_EQ(model().turns, 2);
    EXPECT_EQ(model().output, 7);
    // Lines without ids count each time, as they always did.
    EXPECT_EQ(file("/t/a.jsonl", line(nullptr, nullptr, 1)), F::counted);
    EXPECT_EQ(file("/t/a.jsonl", line(nullptr, nullptr, 1)), F::counted);
    // Two turns from above plus one for each line without ids, though those two lines are
    // identical: with no id, a repeat cannot be told from a new turn.
    EXPECT_EQ(model().turns, 4);
}

TEST(LedgerCheckpointTest, OlderCheckpointsLoadUnchanged) {
    const QByteArray old =
        R"({"version":1,"offsets":{"/a":5},"byModel":{},"byDay":{},"byProject":{},"bySource":{}})";
    const auto c = LedgerCheckpoint::decode(old);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->offsets.value("/a"), 5u);
    // Members that the older text does not have load as empty.
    EXPECT_TRUE(c->lastMessage.isEmpty());
    EXPECT_TRUE(c->countedMessages.isEmpty());
}

// Runs under several time zones (see CMakeLists.txt).
TEST(DayKey, IsTheCalendarDayOfTheCurrentZone) {
    const QDateTime utcEvening = at("2025-03-30T22:30:00Z");
    const QString expected = utcEvening.toLocalTime().date().toString("yyyy-MM-dd");
    EXPECT_EQ(TokenLedger::dayKey(utcEvening), expected);
    const QByteArray zone = qgetenv("TZ");
    if (zone == "Europe/Berlin") {
        // Berlin is two hours ahead of UTC after the change, so 22:30 becomes 00:30 on the 31st.
        // With the winter offset of one hour it would still be 23:30 on the 30th.
        EXPECT_EQ(TokenLedger::dayKey(utcEvening), "2025-03-31"); // after the spring change
    }
    if (zone == "America/Los_Angeles") {
        // Seven hours behind UTC, this moment is 20:00 on the evening before.
        EXPECT_EQ(TokenLedger::dayKey(at("2025-03-31T03:00:00Z")), "2025-03-30");
    }

    // The cached keys agree with the direct ones every seven minutes over both changes of the year and
    // the midnights around them, first in time order, then out of it.
    TokenLedger::DayKeys keys, shuffled;
    QList<QDateTime> moments;
    // Each start covers five days, enough to enclose the European clock changes of 30 March and 26
    // October. The extra 13 seconds keep the moments off full minutes.
    for (const char* from : {"2025-03-28T00:00:00Z", "2025-10-24T00:00:00Z"})
        for (int m = 0; m < 5 * 24 * 60; m += 7) moments << at(from).addSecs(m * 60 + 13);
    for (const QDateTime& t : moments) ASSERT_EQ(keys(t), TokenLedger::dayKey(t)) << t.toString(Qt::ISODate).toStdString();
    // Going backwards in steps of 21 minutes makes each moment earlier than the last, so a
    // remembered day must also be given up when time moves back past its start.
    for (qsizetype i = moments.size() - 1; i >= 0; i -= 3)
        ASSERT_EQ(shuffled(moments[i]), TokenLedger::dayKey(moments[i]));
    // An invalid time must not be answered with the day remembered from the call before.
    EXPECT_EQ(keys(QDateTime()), TokenLedger::dayKey(QDateTime()));

    LedgerCheckpoint c;
    TokenUsageRecord r = rec("2025-03-30T22:30:00Z", 1, 1);
    c.record(r, TokenLedger::dayKey(r.timestamp));
    EXPECT_TRUE(c.byDay.contains(expected));
}

} // namespace
