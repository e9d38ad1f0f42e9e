#include "aiusage/TranscriptScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova::aiusage;
namespace scan = kestrova::aiusage::transcript_scan;

namespace {

std::string usageLine(int n, const char* model = "claude-sonnet-4-5") {
    return R"({"type":"assistant","timestamp":"2025-11-23T10:15:42Z","cwd":"/home/dev/app","requestId":"r)" +
           std::to_string(n) + R"(","message":{"id":"m)" + std::to_string(n) + R"(","model":")" + model +
           R"(","usage":{"input_tokens":)" + std::to_string(n) + R"(,"output_tokens":1}}})" + "\n";
}

class TranscriptScanTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString root() const { return home.path() + "/projects"; }

    void write(const QString& relative, const std::string& bytes, bool append = false) {
        const QString path = root() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    TranscriptRoot rootAt(const QString& path, const QString& label = "Claude Code") const {
        return TranscriptRoot{QUuid::createUuidV5(QUuid(), path), QUrl::fromLocalFile(path),
                              TranscriptFormat::claudeCode, label};
    }
    ScanOutcome run(const QMap<QString, std::uint64_t>& offsets = {}) const {
        return scan::scanTranscripts(offsets, {rootAt(root())});
    }
    static QList<std::int64_t> inputs(const ScanOutcome& o) {
        QList<std::int64_t> out;
        for (const auto& r : o.records) out << r.record.inputTokens;
        return out;
    }
};

} // namespace

TEST_F(TranscriptScanTest, ReadsCompleteLinesFromOffsetsAndOnlyNewBytes) {
    const std::string first = usageLine(1) + R"({"type":"user","text":"no tokens"})" "\n" + "{\"usage\": cut\n";
    write("app/s1.jsonl", first + usageLine(2).substr(0, 40)); // the last line is unfinished
    const QString file = root() + "/app/s1.jsonl";

    const ScanOutcome a = run();
    EXPECT_EQ(inputs(a), (QList<std::int64_t>{1}));
    EXPECT_EQ(a.records[0].file, file);
    EXPECT_EQ(a.records[0].ids.messageId, "m1");
    EXPECT_EQ(a.offsets.value(file), first.size());
    EXPECT_EQ(a.unreadableLines, 1);
    EXPECT_EQ(a.stats.first(), (TranscriptSourceStats{1, 1, true, true}));
    EXPECT_FALSE(a.error);

    // The unfinished line is read again, still not parsed.
    const ScanOutcome again = run(a.offsets);
    EXPECT_TRUE(again.records.isEmpty());
    EXPECT_EQ(again.offsets, a.offsets);

    write("app/s1.jsonl", usageLine(2).substr(40) + usageLine(3), true);
    const ScanOutcome b = run(a.offsets);
    EXPECT_EQ(inputs(b), (QList<std::int64_t>{2, 3}));
    EXPECT_EQ(b.offsets.value(file), QFileInfo(file).size());
    EXPECT_EQ(b.stats.first().recordsFound, 2);

    // Nothing new: only the file's size is looked at.
    const ScanOutcome same = run(b.offsets);
    EXPECT_TRUE(same.records.isEmpty());
    EXPECT_EQ(same.bytesRead, 0);
    EXPECT_EQ(same.offsets, b.offsets);
    EXPECT_EQ(same.stats.first(), (TranscriptSourceStats{1, 0, true, true}));

    // Shorter than its offset: read again from its first byte; an emptied file gets 0.
    write("app/s1.jsonl", usageLine(4));
    EXPECT_EQ(inputs(run(b.offsets)), (QList<std::int64_t>{4}));
    write("app/s1.jsonl", "");
    EXPECT_EQ(run(b.offsets).offsets.value(file, 99), 0u);

    // The same usage line twice is two records.
    write("app/s2.jsonl", usageLine(5) + usageLine(5));
    EXPECT_EQ(inputs(run()), (QList<std::int64_t>{5, 5}));
}

TEST_F(TranscriptScanTest, AFileRewrittenBelowItsOffsetIsReadFromItsFirstByte) {
    const QString file = root() + "/app/s.jsonl";
    std::string ten;
    for (int n = 1; n <= 10; ++n) ten += usageLine(n);
    std::string more;
    for (int n = 11; n <= 20; ++n) more += usageLine(n);
    std::string same; // other turns, byte for byte as long
    for (int n = 1; n <= 10; ++n) same += usageLine(n, "claude-sonnet-4-6");
    const auto range = [](int from, int to) {
        QList<std::int64_t> out;
        for (int n = from; n <= to; ++n) out << n;
        return out;
    };
    struct Case {
        const char* what;
        std::string now;             // the file's bytes at the second scan, none shorter than the offset
        bool keepTail;               // false: a checkpoint from before tails were stored
        QList<std::int64_t> records; // what the second scan reads
    } cases[] = {
        {"appended", ten + more, true, range(11, 20)},
        {"cut mid-line, then regrown past the offset", ten.substr(0, ten.size() / 2 + 7) + more, true,
         range(1, 5) + range(12, 20)}, // the cut line swallows the first new one
        {"replaced by a longer file", more + ten, true, range(11, 20) + range(1, 10)},
        {"replaced by one of the same size", same, true, range(1, 10)},
        {"no tail stored: the offset is trusted", ten + more, false, range(11, 20)},
    };
    for (const Case& c : cases) {
        write("app/s.jsonl", ten);
        const ScanOutcome first = run();
        ASSERT_EQ(first.records.size(), 10);
        ASSERT_TRUE(first.tails.contains(file));
        write("app/s.jsonl", c.now);
        const ScanOutcome second =
            scan::scanTranscripts(first.offsets, {rootAt(root())}, c.keepTail ? first.tails : QMap<QString, std::uint64_t>{});
        EXPECT_EQ(inputs(second), c.records) << c.what;
        EXPECT_EQ(second.offsets.value(file), c.now.size()) << c.what;
        // And the next scan, with nothing new, reads nothing.
        EXPECT_EQ(scan::scanTranscripts(second.offsets, {rootAt(root())}, second.tails).bytesRead, 0) << c.what;
    }
}

TEST_F(TranscriptScanTest, AHostileLineIsUnreadableAndTheScanMovesPastIt) {
    // Balanced and whole, nested 200,000 deep: it once crashed every launch, as its offset was never saved.
    const std::string deep = R"({"type":"user","note":"usage","x":)" + std::string(200000, '[') +
                             std::string(200000, ']') + "}\n";
    const std::string all = usageLine(1) + deep + usageLine(2);
    write("app/s.jsonl", all);
    const ScanOutcome o = run();
    EXPECT_EQ(inputs(o), (QList<std::int64_t>{1, 2}));
    EXPECT_EQ(o.unreadableLines, 1);
    EXPECT_EQ(o.offsets.value(root() + "/app/s.jsonl"), all.size());
}

TEST_F(TranscriptScanTest, SkipsHiddenEntriesLinksFifosAndWrongNames) {
    write("app/real.jsonl", usageLine(1));
    write("app/.hidden.jsonl", usageLine(2));
    write(".hidden/inside.jsonl", usageLine(3));
    write("app/upper.JSONL", usageLine(4));
    write("outside/linked.jsonl", usageLine(5));
    QDir().mkpath(root() + "/app/folder.jsonl");
    ASSERT_EQ(::symlink(QFile::encodeName(root() + "/outside/linked.jsonl").constData(),
                        QFile::encodeName(root() + "/app/link.jsonl").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root() + "/outside").constData(),
                        QFile::encodeName(root() + "/app/linkdir").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "/app/pipe.jsonl").constData(), 0600), 0);

    const ScanOutcome o = run();
    QList<std::int64_t> got = inputs(o);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (QList<std::int64_t>{1, 5})); // 5 only through its own folder, not the links
    EXPECT_EQ(o.stats.first().filesScanned, 2);
    EXPECT_FALSE(o.offsets.contains(root() + "/app/pipe.jsonl"));
}

TEST_F(TranscriptScanTest, NamesThatAreNotUtf8AreReadByTheirOwnBytes) {
    // A file, and a folder, whose names are not valid UTF-8: counted and read, not only counted.
    const QByteArray base = QFile::encodeName(root());
    ASSERT_EQ(::mkdir(base.constData(), 0700), 0);
    ASSERT_EQ(::mkdir((base + "/proj-\xfe").constData(), 0700), 0);
    const auto put = [](const QByteArray& path, const std::string& bytes) {
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    put(base + "/bad-\xff\xfe.jsonl", usageLine(1));
    put(base + "/proj-\xfe/s.jsonl", usageLine(2));
    write("ok-\u00fcn\u00ef.jsonl", usageLine(3));
    // Two names that differ only in bytes that do not decode are two transcripts.
    put(base + "/s-\xff.jsonl", usageLine(4));
    put(base + "/s-\xfe.jsonl", usageLine(5));

    const ScanOutcome o = run();
    QList<std::int64_t> got = inputs(o);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (QList<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(o.stats.first(), (TranscriptSourceStats{5, 5, true, true}));
    EXPECT_EQ(o.offsets.size(), 5);
    // Resuming from those offsets reads nothing again.
    EXPECT_TRUE(run(o.offsets).records.isEmpty());
}

TEST_F(TranscriptScanTest, OverLongLinesAreDiscardedAndTheNextLinesRead) {
    std::string nearCap = usageLine(1);
    nearCap.insert(1, "\"pad\":\"" + std::string(8 * 1024 * 1024 - 200, 'x') + "\",");
    std::string tooLong = usageLine(2);
    tooLong.insert(1, "\"pad\":\"" + std::string(9 * 1024 * 1024 + 100, 'x') + "\",");
    const std::string all = nearCap + tooLong + usageLine(3);
    write("big/s.jsonl", all);
    const ScanOutcome o = run();
    EXPECT_EQ(inputs(o), (QList<std::int64_t>{1, 3}));
    EXPECT_EQ(o.offsets.value(root() + "/big/s.jsonl"), all.size());
    EXPECT_GE(o.unreadableLines, 1);
}

TEST_F(TranscriptScanTest, NestedRootsCountAFileOnceForTheFirstRoot) {
    write("app/s.jsonl", usageLine(7));
    const ScanOutcome o =
        scan::scanTranscripts({}, {rootAt(root(), "Projects"), rootAt(home.path(), "Everything")});
    ASSERT_EQ(o.records.size(), 1);
    EXPECT_EQ(o.records[0].record.source, "Projects");
    EXPECT_EQ(o.stats.value(rootAt(home.path()).id).filesScanned, 0);
}

TEST_F(TranscriptScanTest, ErrorTextsOfAFreshLedger) {
    QDir().mkpath(root());
    const auto missing = rootAt(home.path() + "/gone", "Codex");
    struct Case {
        QList<TranscriptRoot> roots;
        QMap<QString, std::uint64_t> offsets;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {{}, {}, scan::noRootsText},
        {{missing}, {}, scan::allMissingText},
        {{rootAt(root()), missing}, {}, QString("Not found: Codex")},
        {{rootAt(root()), missing}, {{"/elsewhere/a.jsonl", 0}}, std::nullopt},
        {{rootAt(root())}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const ScanOutcome o = scan::scanTranscripts(c.offsets, c.roots);
        EXPECT_EQ(o.error, c.error);
    }
    const ScanOutcome o = scan::scanTranscripts({}, {missing});
    EXPECT_EQ(o.stats.value(missing.id), (TranscriptSourceStats{0, 0, false, true}));
}
