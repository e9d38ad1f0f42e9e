/*
 * Serves a fake login manager and session over D-Bus and checks how the leader process of a
 * session is found. A named session goes through GetSession to an object path, whose Leader
 * property is then read; an empty name goes straight to the "auto" path. The fixture puts both
 * paths on one session object, so changing its leader shows whether an answer was remembered or
 * read anew.
 */
#include "platform/linux/LogindLoginSession.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusMessage>
#include <gtest/gtest.h>

using kestrova::platform::linux_::LogindLoginSession;

namespace {

// Stand-ins for logind's manager and one session, on the test's private session bus.
class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(uint Leader MEMBER leader)
public:
    uint leader = 4321;
};

class FakeLogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Counts the look-ups, so that a test can tell a remembered answer from a new call.
    int asked = 0;
public slots:
    QDBusObjectPath GetSession(const QString& id, const QDBusMessage& message) {
        ++asked;
        // Object paths escape a leading digit: "3" is character 0x33, hence _33.
        if (id == QLatin1String("3")) return QDBusObjectPath("/org/freedesktop/login1/session/_33");
        QDBusConnection::sessionBus().send(message.createErrorReply(
            QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("No session '%1' known").arg(id)));
        return {};
    }
};

class LogindLoginSessionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isConnected()) << "needs a session bus";
        bus.registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots);
        for (const char* path : {"/org/freedesktop/login1/session/_33", "/org/freedesktop/login1/session/auto"})
            bus.registerObject(QString::fromLatin1(path), &session, QDBusConnection::ExportAllProperties);
        // The name is claimed after the objects are registered, so whoever sees the service also
        // finds them.
        ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));
    }
    void TearDown() override {
        bus.unregisterService("org.freedesktop.login1");
        // Unregistering the tree takes the session paths below it along.
        bus.unregisterObject("/org/freedesktop/login1", QDBusConnection::UnregisterTree);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeLogindManager manager;
    FakeLogindSession session;
};

} // namespace

TEST_F(LogindLoginSessionTest, LeaderOfTheNamedSessionOrOfTheCallersOwn) {
    LogindLoginSession named(bus, QStringLiteral("3"));
    EXPECT_EQ(named.leaderPid(), 4321);
    session.leader = 1;
    EXPECT_EQ(named.leaderPid(), 4321); // a session keeps its leader: asked once
    EXPECT_EQ(manager.asked, 1);

    LogindLoginSession own(bus, QString());
    // The new reader sees the changed leader, so the remembered 4321 belongs to the other instance
    // alone.
    EXPECT_EQ(own.leaderPid(), 1);
    EXPECT_EQ(manager.asked, 1); // "auto" needs no look-up

    LogindLoginSession unknown(bus, QStringLiteral("c9"));
    // The manager's error reply becomes no value.
    EXPECT_EQ(unknown.leaderPid(), std::nullopt);
}

// Relies on the fixture giving up the service name in TearDown.
TEST(LogindLoginSessionAbsent, NoLoginManagerNoLeader) {
    // Nothing owns the name on this bus.
    LogindLoginSession session(QDBusConnection::sessionBus(), QStringLiteral("3"));
    EXPECT_EQ(session.leaderPid(), std::nullopt);
}

#include "LogindLoginSession_test.moc"
