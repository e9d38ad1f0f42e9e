#include "aiusage/TokenLedger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova::aiusage;

namespace {

std::string usageLine(const QDateTime& when, int n, const char* model = "claude-sonnet-4") {
    return R"({"type":"assistant","timestamp":")" + when.toUTC().toString(Qt::ISODate).toStdString() +
           R"(","cwd":"/home/dev/app","requestId":"r)" + std::to_string(n) + R"(","message":{"id":"m)" +
           std::to_string(n) + R"(","model":")" + model + R"(","usage":{"input_tokens":1000000,"output_tokens":)" +
           std::to_string(n) + "}}}\n";
}

class TokenLedgerTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QDateTime clock = QDateTime(QDate::currentDate(), QTime(12, 0));

    QString folder() const { return home.path() + "/projects"; }
    QString checkpointPath() const { return home.path() + "/data/token-ledger.json"; }
    TranscriptRoot root() const {
        return TranscriptRoot{QUuid::createUuidV5(QUuid(), folder()), QUrl::fromLocalFile(folder()),
                              TranscriptFormat::claudeCode, "Claude Code"};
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

TEST_F(TokenLedgerTest, ATranscriptCutMidLineAndRegrownLosesNoNewTurn) {
    std::string ten;
    for (int n = 1; n <= 10; ++n) ten += usageLine(clock.addSecs(-600 + n), n);
    append("s.jsonl", ten);
    {
        auto ledger = make(checkpointPath());
        QSignalSpy saved(ledger.get(), &TokenLedger::saved);
        await(*ledger, &TokenLedger::scan);
        ASSERT_EQ(ledger->allTimeTurns(), 10);
        ASSERT_TRUE(saved.wait(5000));
    }
    // Between two launches: cut in the middle of the sixth line, then ten new lines appended, past the
    // old offset. The five kept lines were counted; the cut one swallows the first new line.
    QFile::resize(folder() + "/app/s.jsonl", static_cast<qint64>(ten.size() / 2 + 9));
    std::string more;
    for (int n = 11; n <= 20; ++n) more += usageLine(clock.addSecs(-300 + n), n);
    append("s.jsonl", more);
    auto again = make(checkpointPath());
    await(*again, &TokenLedger::scan);
    EXPECT_EQ(again->allTimeTurns(), 19);
    EXPECT_EQ(again->unreadableLines(), 1);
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
