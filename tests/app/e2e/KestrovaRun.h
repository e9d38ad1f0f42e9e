// The real program on a private session bus of its own, offscreen, with its own XDG folders: the fixture
// of the end-to-end tests.
#pragma once

#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

inline const QString busName = QStringLiteral("com.vond.Kestrova");

// A dbus-daemon of our own, without service activation (unless given a folder of service files), so
// nothing else gets started.
class PrivateBus {
public:
    // Blocks until the daemon has printed its address, at most about 5 s for the start and 5 s for
    // the line. On failure address() stays empty, so tests with a bus of their own assert on it
    // first.
    explicit PrivateBus(const QString& folder, const QString& extraPolicy = {},
                        const QString& serviceDir = {}) {
        // The file name is fixed, so a second bus on the same folder overwrites this file; by then
        // the first constructor has already waited for its daemon's address.
        const QString config = folder + "/bus.conf";
        const QString services =
            serviceDir.isEmpty() ? QString() : "<servicedir>" + serviceDir + "</servicedir>";
        // Both arguments go in as raw XML. The extra policy stands last because later D-Bus rules
        // override earlier ones: a deny on one name there beats the general allow on owning names.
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
        // Without forking, the daemon stays the direct child that the destructor kills. The socket
        // name under /tmp is chosen at start, so the address has to be read from standard output.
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
        // Qt returns the existing connection when the name is already known, so polling this
        // method does not open a new one each time.
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
        if (!bus.isConnected()) return 0;
        const auto reply = bus.interface()->servicePid(busName);
        return reply.isValid() ? reply.value() : 0;
    }

private:
    QProcess daemon_;
    QString address_;
    // Connection names are shared by the whole test process, and a test may hold a second bus
    // beside the fixture's, so each needs its own.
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
    // Runs before the members are destroyed, so the programs are stopped while their bus and
    // folders still exist. The fixture owns the pointers that launch() hands out; tests must not
    // delete them.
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
        // An inherited value would move the files away from diagnostics() and marker(). A test
        // that wants another folder sets it on the returned copy.
        env.remove("KESTROVA_DIAGNOSTICS_DIR");
        return env;
    }

    QProcess* launch(const QProcessEnvironment& env) {
        auto* p = new QProcess;
        // Registered before the start, so the destructor also frees a process that failed to
        // start.
        started_.append(p);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(KESTROVA_BINARY, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Launching has finished once the session marker is written by the services' start.
    bool waitUntilRunning(QProcess* p) {
        // A marker left by a killed run satisfies this at once, so remove it before waiting for
        // the next copy. The wait ends early if the process dies.
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(marker()) && !deadline.hasExpired() && p->state() == QProcess::Running)
            QTest::qWait(50);
        return QFileInfo::exists(marker());
    }

    QByteArray output(QProcess* p) {
        // Reading drains the process's buffer, so the text is collected per process; otherwise a
        // later search would miss what an earlier poll had already taken.
        output_[p] += p->readAll();
        return output_[p];
    }

    // Must stay declared before bus_, which writes its configuration into this folder while being
    // constructed.
    QTemporaryDir home_;
    PrivateBus bus_;
    QList<QProcess*> started_;
    QHash<QProcess*, QByteArray> output_;
};

// A missing file reads as empty, so polling loops can start before it exists; a check that some
// text is absent passes then too.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
