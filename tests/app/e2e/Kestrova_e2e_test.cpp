// Runs the real program on a private session bus of its own, offscreen, with its own XDG folders.
#include "KestrovaRun.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

TEST_F(KestrovaRun, ASecondCopyHandsOverToTheFirstAndExits) {
    ASSERT_FALSE(bus_.address().isEmpty());
    QProcess* first = launch(environment());
    ASSERT_TRUE(waitUntilRunning(first)) << output(first).toStdString();
    EXPECT_EQ(bus_.ownerPid(), first->processId());
    EXPECT_FALSE(output(first).contains("AppDelegate showDashboard"));
    const QByteArray settingsBefore = readAll(settingsPath());

    QProcess* second = launch(environment());
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy is still running";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(output(second).contains("constructed")) << "the second copy created services";

    QDeadlineTimer deadline(10000);
    while (!output(first).contains("AppDelegate showDashboard") && !deadline.hasExpired()) QTest::qWait(50);
    EXPECT_TRUE(output(first).contains("AppDelegate showDashboard"));
    EXPECT_EQ(readAll(settingsPath()), settingsBefore);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(KestrovaRun, SigtermQuitsCleanlyAndFlushesTheHistory) {
    QProcess* run = launch(environment());
    ASSERT_TRUE(waitUntilRunning(run)) << output(run).toStdString();
    const QString history = home_.path() + "/data/Kestrova/metric-history.json";
    QFile::remove(history);

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(run->processId()), SIGTERM);
    ASSERT_TRUE(run->waitForFinished(5000));
    EXPECT_LT(clock.elapsed(), 4000) << "the failsafe, not the normal path, ended it";
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(history));
    EXPECT_TRUE(readAll(history).contains("\"version\""));
    EXPECT_FALSE(QFileInfo::exists(marker()));
    EXPECT_FALSE(readAll(diagnostics() + "/errors.log").contains("failsafe"));
}

TEST_F(KestrovaRun, TheFailsafeEndsAQuitWhoseMainThreadHangs) {
    QProcessEnvironment env = environment();
    env.insert("KESTROVA_TEST_QUIT_STALL", "30");
    QProcess* run = launch(env);
    ASSERT_TRUE(waitUntilRunning(run)) << output(run).toStdString();

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(run->processId()), SIGTERM);
    ASSERT_TRUE(run->waitForFinished(15000));
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 4800);
    EXPECT_LE(took, 9000);
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->exitCode(), 0);
    const QByteArray log = readAll(diagnostics() + "/errors.log");
    EXPECT_EQ(log.count("[warning] quit: Quit did not complete within 5 s; the failsafe forced the exit."), 1)
        << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

TEST_F(KestrovaRun, ARestartBringsUpANewCopyOnlyAfterTheOldOneExits) {
    QProcessEnvironment env = environment();
    env.insert("KESTROVA_TEST_RELAUNCH_MS", "1500");
    QProcess* old = launch(env);
    ASSERT_TRUE(waitUntilRunning(old)) << output(old).toStdString();
    const qint64 oldPid = old->processId();
    // The moment the old copy ends, read from /proc (a zombie until reaped, then gone), not when the
    // event loop gets round to noticing: on a loaded machine that can be later than the new copy's start.
    const auto ended = [oldPid] {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(oldPid));
        return stat.isEmpty() || stat.split(')').last().trimmed().startsWith('Z');
    };
    // A copy of the program, other than the old one, running in this test's folders. The helper that
    // waits is a shell until it becomes the program, and a process keeps the start time of its fork, so
    // /proc's start time cannot tell when the new copy began: it is looked for while the old one runs.
    const QString binary = QFileInfo(QStringLiteral(KESTROVA_BINARY)).canonicalFilePath();
    const QByteArray ours = "XDG_CONFIG_HOME=" + QFile::encodeName(home_.path()) + "/config";
    // The old copy's own forks (the first step of starting the helper) are not copies.
    const auto isCopy = [&](qint64 pid) {
        if (pid == oldPid) return false;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != binary) return false;
        const QList<QByteArray> stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid)).split(')').last().split(' ');
        if (stat.size() < 3 || stat[2].toLongLong() == oldPid) return false;
        return readAll(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0').contains(ours);
    };
    const auto newcomer = [&]() -> qint64 {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && isCopy(pid)) return pid;
        }
        return 0;
    };
    qint64 early = 0;
    QDeadlineTimer ends(10000);
    while (!ended() && !ends.hasExpired()) {
        // Seen twice, a little apart, while the old copy still runs: a fork on its way to becoming a
        // shell is not a copy.
        if (const qint64 pid = newcomer(); pid != 0) {
            ::usleep(20000);
            if (isCopy(pid) && !ended()) {
                early = pid;
                break;
            }
        }
        ::usleep(5000);
    }
    if (early != 0) ::kill(static_cast<pid_t>(early), SIGKILL);
    ASSERT_EQ(early, 0) << "a new copy ran beside the old one";
    ASSERT_TRUE(old->waitForFinished(10000)) << output(old).toStdString();
    EXPECT_EQ(old->exitCode(), 0);

    qint64 newPid = 0;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        newPid = bus_.ownerPid();
        if (newPid != 0 && newPid != oldPid) break;
        QTest::qWait(100);
    }
    ASSERT_NE(newPid, 0) << "no new copy appeared";
    ASSERT_NE(newPid, oldPid);
    EXPECT_EQ(newcomer(), newPid) << "the name's owner is not the program";

    // It runs as the program did, and it is ours to end.
    ::kill(static_cast<pid_t>(newPid), SIGTERM);
    QDeadlineTimer gone(10000);
    while (::kill(static_cast<pid_t>(newPid), 0) == 0 && !gone.hasExpired()) QTest::qWait(100);
    EXPECT_NE(::kill(static_cast<pid_t>(newPid), 0), 0);
}

TEST_F(KestrovaRun, WithoutASessionBusALocalSocketKeepsOneCopy) {
    QProcessEnvironment env = environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.path() + "/no-bus-here");
    QProcess* first = launch(env);
    ASSERT_TRUE(waitUntilRunning(first)) << output(first).toStdString();

    QProcess* second = launch(env);
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy is still running";
    EXPECT_EQ(second->exitCode(), 0);
    QDeadlineTimer deadline(10000);
    while (!output(first).contains("AppDelegate showDashboard") && !deadline.hasExpired()) QTest::qWait(50);
    EXPECT_TRUE(output(first).contains("AppDelegate showDashboard"));

    // A copy that died without cleaning up leaves nothing that blocks the next one.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(5000));
    QFile::remove(marker());
    QProcess* next = launch(env);
    EXPECT_TRUE(waitUntilRunning(next)) << output(next).toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
}

TEST_F(KestrovaRun, ABusThatRefusesTheNameStillLeavesOneCopyRunning) {
    PrivateBus strict(home_.path(), R"(<deny own="com.vond.Kestrova"/>)");
    ASSERT_FALSE(strict.address().isEmpty());
    QProcessEnvironment env = environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", strict.address());
    QProcess* first = launch(env);
    ASSERT_TRUE(waitUntilRunning(first)) << output(first).toStdString();

    QProcess* second = launch(env);
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy is still running";
    EXPECT_EQ(second->exitCode(), 0);
    QDeadlineTimer deadline(10000);
    while (!output(first).contains("AppDelegate showDashboard") && !deadline.hasExpired()) QTest::qWait(50);
    EXPECT_TRUE(output(first).contains("AppDelegate showDashboard"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A locked keyring shows an unlock prompt to whoever first asks it, so launching must not ask: the bus
// can start a Secret Service here, and that service leaves a mark when the bus starts it.
TEST_F(KestrovaRun, LaunchingLeavesTheSecretServiceAlone) {
    const QString folder = home_.path() + "/activating";
    const QString services = folder + "/services";
    const QString activated = folder + "/secrets-activated";
    QDir().mkpath(services);
    const QString entry = "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/usr/bin/touch " + activated + "\n";
    kestrova::test::writeFile(services + "/org.freedesktop.secrets.service", entry.toUtf8());
    PrivateBus activating(folder, {}, services);
    ASSERT_FALSE(activating.address().isEmpty());
    QProcessEnvironment env = environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", activating.address());
    QProcess* run = launch(env);
    ASSERT_TRUE(waitUntilRunning(run)) << output(run).toStdString();

    // The fleet settings are applied late in the start; the monitors' first plan comes after them.
    QDeadlineTimer deadline(10000);
    while (!output(run).contains("FleetMonitor stop") && !deadline.hasExpired()) QTest::qWait(50);
    ASSERT_TRUE(output(run).contains("FleetMonitor stop")) << output(run).toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(run->state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(activated)) << "launching activated org.freedesktop.secrets";
}
