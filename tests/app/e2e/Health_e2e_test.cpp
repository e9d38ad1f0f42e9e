/*
 * Starts the program twice on one diagnostics folder and judges it mostly by the files it leaves
 * there. The first run gets the stall, has to log a captured health line and write one stack
 * sample, and is then killed. The second run starts without the stall and has to put the report
 * about its predecessor into errors.log. The order is fixed, because that report depends on what
 * the killed run left behind.
 */
#include "KestrovaRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real program watching itself: a ten-second freeze of its main thread is probed while it lasts, a
// stack sample of its threads is taken, and a run killed outright is reported by the next one.
TEST_F(KestrovaRun, AFrozenMainThreadIsJournalledAndSampledAndAKilledRunIsReported) {
    QTemporaryDir diagnosticsDir;
    QProcessEnvironment env = environment();
    env.insert("KESTROVA_DIAGNOSTICS_DIR", diagnosticsDir.path());
    env.insert("KESTROVA_SELFTEST_STALL", "10");
    const QString marker = diagnosticsDir.path() + "/session.marker";
    // The fixture's waitUntilRunning() looks under the data folder, while this run keeps its
    // marker in the redirected folder, so the same 20 s wait is repeated here on the other path.
    auto running = [&](QProcess* p) {
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(marker) && !deadline.hasExpired() && p->state() == QProcess::Running) QTest::qWait(50);
        return QFileInfo::exists(marker);
    };
    QProcess* run = launch(env);
    ASSERT_TRUE(running(run)) << output(run).toStdString();

    const QString healthLog = diagnosticsDir.path() + "/health.log";
    QElapsedTimer waited;
    waited.start();
    while (!readAll(healthLog).contains(" [captured]") && waited.elapsed() < 30000) QTest::qWait(250);
    QString captured;
    // With several captured lines the last one wins, and the tag has to end the line, which is
    // stricter than the wait above.
    for (const QString& line : QString::fromUtf8(readAll(healthLog)).split(QLatin1Char(0x0a)))
        if (line.endsWith(" [captured]")) captured = line;
    ASSERT_FALSE(captured.isEmpty()) << readAll(healthLog).toStdString();
    EXPECT_TRUE(captured.contains("state=degraded mainThreadStalled") || captured.contains("state=critical mainThreadStalled"))
        << captured.toStdString();
    EXPECT_TRUE(readAll(diagnosticsDir.path() + "/errors.log").contains("[warning] health:"));

    const QStringList samples = QDir(diagnosticsDir.path()).entryList({"sample-mainThreadStalled-*.txt"}, QDir::Files);
    ASSERT_EQ(samples.size(), 1);
    const QString sample = diagnosticsDir.path() + "/" + samples.first();
    waited.restart();
    // Three passes a second apart, each after the freeze is over at the latest.
    while (!readAll(sample).contains("TID ") && waited.elapsed() < 30000) QTest::qWait(250);
    EXPECT_TRUE(readAll(sample).contains("TID ")) << readAll(sample).left(2000).toStdString();
    EXPECT_TRUE(readAll(sample).contains("#0")) << "no frames";

    // On Unix this is SIGKILL, which no handler can catch, so the run cannot tidy up its session
    // first.
    run->kill();
    ASSERT_TRUE(run->waitForFinished(5000));
    env.remove("KESTROVA_SELFTEST_STALL");
    QProcess* next = launch(env);
    ASSERT_TRUE(next->waitForStarted(5000));
    waited.restart();
    while (!readAll(diagnosticsDir.path() + "/errors.log").contains("did not exit cleanly") && waited.elapsed() < 5000) QTest::qWait(100);
    const QString errors = readAll(diagnosticsDir.path() + "/errors.log");
    EXPECT_TRUE(errors.contains("[error] session: The previous session (v")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("did not exit cleanly")) << errors.toStdString();
}
