// Runs the real program on a private session bus of its own, offscreen, with its own XDG folders.
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString busName = QStringLiteral("com.vond.Kestrova");

// A dbus-daemon of our own, without service activation (unless given a folder of service files), so
// nothing else gets started.
class PrivateBus {
public:
    explicit PrivateBus(const QString& folder, const QString& extraPolicy = {},
                        const QString& serviceDir = {}) {
        const QString config = folder + "/bus.conf";
        const QString services =
            serviceDir.isEmpty() ? QString() : "<servicedir>" + serviceDir + "</servicedir>";
        kestrova::test::writeFile(config, QString(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    %1
  </policy>
  %2
</busconfig>
)").arg(extraPolicy, services).toUtf8());
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(5000)) return;
        QDeadlineTimer deadline(5000);
        while (!daemon_.canReadLine() && !deadline.hasExpired()) daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(connectionName_);
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
    QString address() const { return address_; }
    // The pid that owns the program's name, or 0.
    qint64 ownerPid() {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
        if (!bus.isConnected()) return 0;
        const auto reply = bus.interface()->servicePid(busName);
        return reply.isValid() ? reply.value() : 0;
    }

private:
    QProcess daemon_;
    QString address_;
    const QString connectionName_ = "e2e-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

class KestrovaRun : public ::testing::Test {
protected:
    KestrovaRun() : bus_(home_.path()) {
        for (const char* sub : {"config/vond", "data", "cache", "runtime"}) QDir(home_.path()).mkpath(sub);
        QFile::setPermissions(home_.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Accepted, so the dashboard comes forward only when asked.
        kestrova::test::writeFile(settingsPath(), R"({"legalAcceptedVersion": "2026-11-13"})");
    }
    ~KestrovaRun() override {
        for (QProcess* p : started_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }

    QString settingsPath() const { return home_.path() + "/config/vond/Kestrova.json"; }
    QString diagnostics() const { return home_.path() + "/data/Kestrova/Diagnostics"; }
    QString marker() const { return diagnostics() + "/session.marker"; }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env.insert("XDG_DATA_HOME", home_.path() + "/data");
        env.insert("XDG_CACHE_HOME", home_.path() + "/cache");
        env.insert("XDG_RUNTIME_DIR", home_.path() + "/runtime");
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "com.vond.Kestrova.lifecycle.debug=true");
        env.remove("KESTROVA_DIAGNOSTICS_DIR");
        return env;
    }

    QProcess* launch(const QProcessEnvironment& env) {
        auto* p = new QProcess;
        started_.append(p);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(KESTROVA_BINARY, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Launching has finished once the session marker is written by the services' start.
    bool waitUntilRunning(QProcess* p) {
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(marker()) && !deadline.hasExpired() && p->state() == QProcess::Running)
            QTest::qWait(50);
        return QFileInfo::exists(marker());
    }

    QByteArray output(QProcess* p) {
        output_[p] += p->readAll();
        return output_[p];
    }

    QTemporaryDir home_;
    PrivateBus bus_;
    QList<QProcess*> started_;
    QHash<QProcess*, QByteArray> output_;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(KestrovaRun, ASecondCopyHandsOverToTheFirstAndExits) {
    ASSERT_FALSE(bus_.address().isEmpty());
    QProcess* first = launch(environment());
    ASSERT_TRUE(waitUntilRunning(first)) << output(first).toStdString();
    EXPECT_EQ(bus_.ownerPid(), first->processId());
    EXPECT_FALSE(output(first).contains("AppDelegate showDashboard"));
    const QByteArray settingsBefore = readAll(settingsPath());

    QElapsedTimer clock;
    clock.start();
    QProcess* second = launch(environment());
    ASSERT_TRUE(second->waitForFinished(2000)) << "the second copy is still running";
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(output(second).contains("constructed")) << "the second copy created services";

    QDeadlineTimer deadline(3000);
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
    QDeadlineTimer ends(10000);
    while (!ended() && !ends.hasExpired()) ::usleep(2000);
    timespec exitedAt{};
    clock_gettime(CLOCK_BOOTTIME, &exitedAt);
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

    // The new process began after the old one had gone (start time in clock ticks since boot).
    const QList<QByteArray> stat = readAll(QStringLiteral("/proc/%1/stat").arg(newPid)).split(')').last().split(' ');
    ASSERT_GT(stat.size(), 20);
    const double startedAt = stat[20].toDouble() / static_cast<double>(sysconf(_SC_CLK_TCK));
    const double exited = exitedAt.tv_sec + exitedAt.tv_nsec / 1e9;
    EXPECT_GE(startedAt, exited - 0.25);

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
    ASSERT_TRUE(second->waitForFinished(2000)) << "the second copy is still running";
    EXPECT_EQ(second->exitCode(), 0);
    QDeadlineTimer deadline(3000);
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
    ASSERT_TRUE(second->waitForFinished(2000)) << "the second copy is still running";
    EXPECT_EQ(second->exitCode(), 0);
    QDeadlineTimer deadline(3000);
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
