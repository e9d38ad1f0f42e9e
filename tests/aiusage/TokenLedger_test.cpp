#include "aiusage/TokenLedger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrova::aiusage;

namespace {

std::string usageLine(const QDateTime& when, int n, const char* model = "claude-sonnet-4") {
    return R"({"type":"assistant","timestamp":")" + when.toUTC().toString(Qt::ISODate).toStdString() +
           R"(","cwd":"/home/dev/app","requestId":"r)" + std::to_string(n) + R"(","message":{"id":"m)" +
           std::to_string(n) + R"(","model":")" + model + R"(","usage":{"input_tokens":1000000,"output_tokens":)" +
           std::to_string(n) + "}}}\n";
}

// A line of an agent that writes no message ids (the generic format).
std::string genericLine(const QDateTime& when, int n, const char* model = "gpt-5") {
    return R"({"timestamp":")" + when.toUTC().toString(Qt::ISODate).toStdString() + R"(","model":")" + model +
           R"(","usage":{"input_tokens":1000,"output_tokens":)" + std::to_string(100 + n) + "}}\n";
}

std::int64_t turnsOf(const QList<TokenRollup>& rows, const QString& id) {
    for (const TokenRollup& r : rows)
        if (r.id == id) return r.turns;
    return -1;
}

class TokenLedgerTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QDateTime clock = QDateTime(QDate::currentDate(), QTime(12, 0));
    TranscriptFormat format = TranscriptFormat::claudeCode;

    QString folder() const { return home.path() + "/projects"; }
    QString checkpointPath() const { return home.path() + "/data/token-ledger.json"; }
    TranscriptRoot root() const {
        return TranscriptRoot{QUuid::createUuidV5(QUuid(), folder()), QUrl::fromLocalFile(folder()),
                              format, "Claude Code"};
    }
    void append(const QString& name, const std::string& bytes) {
        QDir().mkpath(folder() + "/app");
        QFile f(folder() + "/app/" + name);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::unique_ptr<TokenLedger> make(const QString& path) {
        auto ledger = std::make_unique<TokenLedger>(path);
        ledger->setClock([this] { return clock; });
        ledger->setSaveDelay(20);
        ledger->roots = {root()};
        return ledger;
    }
    static void await(TokenLedger& ledger, void (TokenLedger::*op)(std::function<void()>)) {
        bool done = false;
        (ledger.*op)([&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    }
};

} // namespace

TEST_F(TokenLedgerTest, ScansFilePublishesAndResumesFromTheCheckpoint) {
    append("s.jsonl", usageLine(clock.addSecs(-60), 1) + usageLine(clock.addSecs(-30), 2));
    {
        auto ledger = make(checkpointPath());
        QSignalSpy saved(ledger.get(), &TokenLedger::saved);
        await(*ledger, &TokenLedger::scan);
        EXPECT_EQ(ledger->allTimeTurns(), 2);
        EXPECT_EQ(ledger->recentTurns(), 2);
        EXPECT_EQ(ledger->todayTokens(), 2'000'003);
        EXPECT_NEAR(ledger->todayCost(), 2 * 3.0 + 3 * 15e-6, 1e-9);
        EXPECT_EQ(ledger->sourceStats().value(root().id), (TranscriptSourceStats{1, 2, true, true}));
        EXPECT_FALSE(ledger->lastError());

        // Nothing new: no change to the tallies; an appended line is picked up once.
        const LedgerCheckpoint before = ledger->checkpoint();
        await(*ledger, &TokenLedger::scan);
        EXPECT_EQ(ledger->checkpoint(), before);
        append("s.jsonl", usageLine(clock, 3));
        await(*ledger, &TokenLedger::scan);
        EXPECT_EQ(ledger->allTimeTurns(), 3);
        EXPECT_EQ(ledger->sourceStats().value(root().id).recordsFound, 3);
        ASSERT_TRUE(saved.wait(5000));
    }
    // A new process resumes from the saved offsets: nothing is counted twice, and the folder's turns
    // on record count as found (no "no token usage recognised" after a restart); new ones add up.
    auto again = make(checkpointPath());
    await(*again, &TokenLedger::scan);
    EXPECT_EQ(again->allTimeTurns(), 3);
    EXPECT_EQ(again->sourceStats().value(root().id).recordsFound, 3);
    append("s.jsonl", usageLine(clock, 4));
    await(*again, &TokenLedger::scan);
    EXPECT_EQ(again->sourceStats().value(root().id).recordsFound, 4);

    // A full rescan rebuilds the same tallies and restarts the found count.
    await(*again, &TokenLedger::rescanAll);
    EXPECT_EQ(again->allTimeTurns(), 4);
    EXPECT_EQ(again->sourceStats().value(root().id).recordsFound, 4);
}

// Cut in the middle of the sixth line, then ten new lines appended past the old offset: the five kept
// lines were counted, the cut one swallows the first new line, so 19 turns. Between two launches and
// between two scans of one ledger, for lines with message ids and for lines without.
TEST_F(TokenLedgerTest, ATranscriptCutMidLineAndRegrownCountsEachLineOnce) {
    for (const bool relaunch : {true, false}) {
        for (const TranscriptFormat f : {TranscriptFormat::claudeCode, TranscriptFormat::generic}) {
            const auto line = [&](int n) {
                const QDateTime when = clock.addSecs(-600 + n);
                return f == TranscriptFormat::generic ? genericLine(when, n) : usageLine(when, n);
            };
            format = f;
            const QString name = QStringLiteral("cut-%1-%2.jsonl").arg(relaunch).arg(int(f));
            std::string ten;
            std::size_t fiveLines = 0;
            for (int n = 1; n <= 10; ++n) {
                ten += line(n);
                if (n == 5) fiveLines = ten.size();
            }
            const QString checkpoint = home.path() + "/data/" + name + ".json";
            append(name, ten);
            auto ledger = make(checkpoint);
            QSignalSpy saved(ledger.get(), &TokenLedger::saved);
            await(*ledger, &TokenLedger::scan);
            ASSERT_EQ(ledger->allTimeTurns(), 10);
            if (relaunch) {
                ASSERT_TRUE(saved.wait(5000));
                ledger = make(checkpoint);
            }
            QFile::resize(folder() + "/app/" + name, static_cast<qint64>(fiveLines + 30));
            std::string more;
            for (int n = 11; n <= 20; ++n) more += line(n);
            append(name, more);
            await(*ledger, &TokenLedger::scan);
            EXPECT_EQ(ledger->allTimeTurns(), 19) << "relaunch " << relaunch << " format " << int(f);
            EXPECT_EQ(ledger->unreadableLines(), 1) << "relaunch " << relaunch << " format " << int(f);
            QFile::remove(folder() + "/app/" + name);
        }
    }
}

// A transcript replaced by other turns of exactly its length between two scans: the new turns count at
// the next scan, not only once the file grows.
TEST_F(TokenLedgerTest, AReplacementOfTheSameSizeIsReadAtTheNextScan) {
    format = TranscriptFormat::generic;
    std::string ten, other;
    for (int n = 1; n <= 10; ++n) {
        ten += genericLine(clock.addSecs(-600 + n), n);
        other += genericLine(clock.addSecs(-300 + n), n, "gpt-6");
    }
    ASSERT_EQ(ten.size(), other.size());
    append("same.jsonl", ten);
    auto ledger = make({});
    await(*ledger, &TokenLedger::scan);
    ASSERT_EQ(ledger->allTimeTurns(), 10);
    QFile f(folder() + "/app/same.jsonl");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(other.data(), static_cast<qint64>(other.size()));
    f.close();
    await(*ledger, &TokenLedger::scan);
    EXPECT_EQ(ledger->allTimeTurns(), 20);
    EXPECT_EQ(turnsOf(ledger->rollups().byModel, "gpt-6"), 10);
    // Unchanged since: nothing more.
    await(*ledger, &TokenLedger::scan);
    EXPECT_EQ(ledger->allTimeTurns(), 20);
}

// A checkpoint on disk with a bad offset for a transcript that grew while the program was closed, and
// a model tally without "turns": the transcript's next line counts once (not all of it again), and
// the model's tally comes back from its projects'.
TEST_F(TokenLedgerTest, APartlyDamagedCheckpointCountsNothingTwiceAndRebuildsAModel) {
    format = TranscriptFormat::generic;
    std::string fifty;
    for (int n = 1; n <= 50; ++n) fifty += genericLine(clock.addSecs(-3000 + n), n);
    append("g.jsonl", fifty);
    {
        auto ledger = make(checkpointPath());
        QSignalSpy saved(ledger.get(), &TokenLedger::saved);
        await(*ledger, &TokenLedger::scan);
        ASSERT_EQ(ledger->allTimeTurns(), 50);
        ASSERT_TRUE(saved.wait(5000));
    }
    std::string four;
    for (int n = 51; n <= 54; ++n) four += genericLine(clock.addSecs(-600 + n), n);
    append("g.jsonl", four);
    QFile file(checkpointPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    nlohmann::json doc = nlohmann::json::parse(file.readAll().toStdString());
    file.close();
    const std::string transcript = (folder() + "/app/g.jsonl").toStdString();
    ASSERT_TRUE(doc["tails"].contains(transcript));
    doc["offsets"][transcript] = -1;
    doc["byModel"]["gpt-5"].erase("turns");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(doc.dump()));
    file.close();

    auto again = make(checkpointPath());
    await(*again, &TokenLedger::scan);
    EXPECT_EQ(again->allTimeTurns(), 50); // the lines of the closed time count as read
    EXPECT_EQ(turnsOf(again->rollups().byModel, "gpt-5"), 50);
    append("g.jsonl", genericLine(clock, 55));
    await(*again, &TokenLedger::scan);
    EXPECT_EQ(again->allTimeTurns(), 51);
    EXPECT_EQ(turnsOf(again->rollups().byModel, "gpt-5"), 51);
    EXPECT_TRUE(QFile::exists(checkpointPath() + ".corrupt"));
}

// 401 lines dated from 2400 on beside a month of real turns: the real days stay in the history, so
// today, the week and all time read what they did, and none of the far-off lines counts as live.
TEST_F(TokenLedgerTest, LinesDatedCenturiesAheadLeaveTheRealDaysAndAreNotLive) {
    std::string real;
    for (int n = 0; n <= 30; ++n) real += usageLine(clock.addDays(-n).addSecs(-60), n);
    std::string ahead;
    for (int n = 0; n <= 400; ++n)
        ahead += usageLine(QDateTime(QDate(2400, 1, 1).addDays(n), QTime(12, 0), QTimeZone::utc()), 1000 + n,
                           "claude-haiku-4");
    append("real.jsonl", real);
    append("ahead.jsonl", ahead);
    auto ledger = make({});
    await(*ledger, &TokenLedger::scan);
    EXPECT_NEAR(ledger->todayCost(), 3.0, 1e-3); // 1M input tokens at $3 per million
    EXPECT_NEAR(ledger->weekCost(), 7 * 3.0, 1e-2);
    EXPECT_NEAR(ledger->allTimeCost(), 31 * 3.0, 1e-2);
    EXPECT_EQ(ledger->allTimeTurns(), 31);
    EXPECT_EQ(ledger->recentTurns(), 1);
    EXPECT_EQ(ledger->liveTail().size(), 1);
    EXPECT_EQ(ledger->checkpoint().byDay.lastKey(), TokenLedger::dayKey(clock));
    EXPECT_EQ(turnsOf(ledger->rollups().byModel, "claude-haiku-4"), 401); // counted, outside the days
}

TEST_F(TokenLedgerTest, RescanDuringAScanNeverKeepsOldOffsetsWithEmptiedTallies) {
    append("s.jsonl", usageLine(clock, 1) + usageLine(clock, 2));
    auto ledger = make({});
    await(*ledger, &TokenLedger::scan);
    bool scanDone = false, rescanDone = false;
    append("s.jsonl", usageLine(clock, 3));
    ledger->scan([&] { scanDone = true; });
    ASSERT_TRUE(ledger->isScanning());
    ledger->rescanAll([&] { rescanDone = true; });
    ledger->scan(); // a tick during the scan is dropped
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanDone && rescanDone; }, 20000));
    EXPECT_EQ(ledger->allTimeTurns(), 3);
    EXPECT_EQ(ledger->checkpoint().offsets.value(folder() + "/app/s.jsonl"),
              QFileInfo(folder() + "/app/s.jsonl").size());
}

TEST_F(TokenLedgerTest, LiveDecaysAndMidnightRestartsToday) {
    append("s.jsonl", usageLine(clock, 1));
    auto ledger = make({});
    await(*ledger, &TokenLedger::scan);
    EXPECT_EQ(ledger->recentTurns(), 1);
    clock = clock.addSecs(301);
    await(*ledger, &TokenLedger::scan);
    EXPECT_EQ(ledger->recentTurns(), 0);
    EXPECT_GT(ledger->todayCost(), 0);
    clock = QDateTime(clock.date().addDays(1), QTime(0, 0, 10));
    await(*ledger, &TokenLedger::scan);
    EXPECT_EQ(ledger->todayCost(), 0);
    EXPECT_GT(ledger->weekCost(), 0);
}

TEST_F(TokenLedgerTest, ErrorsAndSaveFailures) {
    {
        auto ledger = make({});
        ledger->roots = {};
        await(*ledger, &TokenLedger::scan);
        EXPECT_EQ(ledger->lastError(), transcript_scan::noRootsText);
    }
    // The checkpoint's folder cannot be made: a file stands where it would go.
    QFile blocker(home.path() + "/data");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    append("s.jsonl", usageLine(clock, 1));
    auto ledger = make(checkpointPath());
    QSignalSpy saved(ledger.get(), &TokenLedger::saved);
    await(*ledger, &TokenLedger::scan);
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(ledger->lastError(), TokenLedger::saveFailedText);
    await(*ledger, &TokenLedger::scan);
    EXPECT_FALSE(ledger->lastError());

    // Removed roots lose their statistics.
    ledger->roots = {};
    await(*ledger, &TokenLedger::scan);
    EXPECT_TRUE(ledger->sourceStats().isEmpty());
}
