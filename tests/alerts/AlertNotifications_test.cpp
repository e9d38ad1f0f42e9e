// The alert centre's notifications over the real D-Bus port, against a notification server that this test
// registers on its binary's own session bus.
#include "alerts/AlertCenter.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "cleanup/CacheManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "platform/NotificationAuthority.h"
#include "platform/Port.h"
#include "platform/UserNotifications.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeClock.h"
#include "TestEnv.h"

#include "platform/linux/DBusUserNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace kestrova;
using alerts::AlertCenter;

namespace {

constexpr quint64 GiB = 1024ull * 1024 * 1024;

// What a desktop's notification daemon answers, keeping every Notify it gets.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        quint32 replacesId;
        QString summary, body;
        QVariantMap hints;
        QString appName, appIcon;
    };
    QList<Call> calls;
    quint32 nextId = 41;
    // Plain text unless a test makes it read bodies as markup, as most desktops' servers do.
    QStringList capabilities{QStringLiteral("body")};
    int asked = 0;

public slots:
    quint32 Notify(const QString& appName, quint32 replacesId, const QString& appIcon, const QString& summary,
                   const QString& body, const QStringList&, const QVariantMap& hints, qint32) {
        calls.append({replacesId, summary, body, hints, appName, appIcon});
        return replacesId != 0 ? replacesId : ++nextId;
    }
    QStringList GetCapabilities() {
        ++asked;
        return capabilities;
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& spec) {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
};

struct Services {
    core::UserDefaults defaults{test::tempRoot() + "/notify-defaults.json"};
    core::SystemMonitor monitor;
    cleanup::CacheManager cache;
    aiusage::TokenLedger ledger{test::tempRoot() + "/notify-checkpoint.json"};
    aiusage::UsageSourceStore sources{defaults};
    aiusage::ProviderUsageMonitor usage{sources};
};

} // namespace

TEST(AlertNotifications, TheServerGetsTitleBodyUrgencyAndTheIdToReplace) {
    QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notification-server");
    ASSERT_TRUE(serverBus.isConnected());
    FakeNotificationServer server;
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));

    auto clock = std::make_shared<platform::fake::FakeClock>();
    platform::ScopedPort<platform::Clock> clockPort{clock};
    platform::ScopedPort<platform::NotificationAuthority> authority{platform::NotificationAuthority::makeDefault()};
    platform::ScopedPort<platform::UserNotifications> post{platform::UserNotifications::makeDefault()};
    Services s;
    AlertCenter center(s.monitor, s.cache, s.ledger, s.usage);
    center.setDefaults(&s.defaults);
    core::ResourceSnapshot snapshot;
    center.inputs().snapshot = [&snapshot] { return snapshot; };
    center.inputs().processes = [] { return QList<core::ProcessSample>{}; };
    center.inputs().swapOutRate = [] { return 0.0; };

    center.start(3600);
    QTRY_VERIFY_WITH_TIMEOUT(center.notificationsAuthorized(), 5000);

    // A swap warning and a disk critical alert together.
    snapshot.swapUsedBytes = 7 * GiB;
    snapshot.diskTotalBytes = 500 * GiB;
    snapshot.diskUsedBytes = 490 * GiB;
    snapshot.diskFreeBytes = 10 * GiB;
    center.tick();
    QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 2, 5000);
    const auto& disk = server.calls[0];
    EXPECT_EQ(disk.summary, "Startup disk is almost full");
    EXPECT_EQ(disk.body, center.active()[0].message + "\n" + center.active()[0].suggestion);
    EXPECT_EQ(disk.hints.value("urgency").toInt(), 2);
    EXPECT_EQ(disk.hints.value("sound-name").toString(), "dialog-warning");
    EXPECT_EQ(disk.replacesId, 0u);
    const auto& swap = server.calls[1];
    EXPECT_EQ(swap.summary, "Swap use is high");
    EXPECT_EQ(swap.hints.value("urgency").toInt(), 1);
    EXPECT_TRUE(swap.hints.value("suppress-sound").toBool());
    EXPECT_FALSE(swap.hints.contains("sound-name"));
    const quint32 swapId = 43;
    // Each id comes back in its call's reply, which reaches the client after the server has the call;
    // the next post can replace only once the reply is in.
    QTest::qWait(200);

    // The swap alert goes and comes back after 900 s: its notification replaces the earlier one.
    snapshot.swapUsedBytes = 0;
    center.tick();
    clock->advance(900);
    snapshot.swapUsedBytes = 7 * GiB;
    center.tick();
    QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 3, 5000);
    EXPECT_EQ(server.calls[2].summary, "Swap use is high");
    EXPECT_EQ(server.calls[2].replacesId, swapId);

    // With no server on the bus, asking gives the settings' status text.
    serverBus.unregisterService("org.freedesktop.Notifications");
    QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 "org.freedesktop.Notifications"),
                             5000);
    center.requestAuthorization();
    QTRY_COMPARE_WITH_TIMEOUT(center.notificationStatus(), AlertCenter::deniedText, 5000);
    EXPECT_FALSE(center.notificationsAuthorized());
    serverBus.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("fake-notification-server");
}

// Process and app names reach a markup server as text: escaped where the server reads markup, as they
// are where it does not. The capabilities are asked once.
TEST(AlertNotifications, OutsideNamesAreEscapedForAServerThatReadsMarkup) {
    for (const bool markup : {true, false}) {
        QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-markup-server");
        ASSERT_TRUE(serverBus.isConnected());
        FakeNotificationServer server;
        if (markup) server.capabilities << QStringLiteral("body-markup");
        ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));
        {
            platform::linux_::DBusUserNotifications post;
            post.post({"cpu.warning", "CPU use is high", "Load is 99%.", "<i>x&y<b> alone is using 599.6%.", false});
            post.post({"app.warning", "Another <b>", "", "<img src=\"http://127.0.0.1:9/x.png\">", false});
            QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 2, 5000);
            if (markup) {
                EXPECT_EQ(server.calls[0].body, "Load is 99%.\n&lt;i&gt;x&amp;y&lt;b&gt; alone is using 599.6%.");
                EXPECT_EQ(server.calls[1].body, "&lt;img src=&quot;http://127.0.0.1:9/x.png&quot;&gt;");
            } else {
                EXPECT_EQ(server.calls[0].body, "Load is 99%.\n<i>x&y<b> alone is using 599.6%.");
            }
            EXPECT_EQ(server.calls[1].summary, "Another <b>"); // the summary is never markup
            post.post({"cpu.warning", "CPU use is high", "", "again", false});
            QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 3, 5000);
            EXPECT_EQ(server.asked, 1);
        }
        serverBus.unregisterService("org.freedesktop.Notifications");
        serverBus.unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus("fake-markup-server");
    }
}

// The server matches a notification to the program by its desktop entry; the icon is the program's own once
// it is installed in the icon theme, a stock one from a build folder.
TEST(AlertNotifications, NotificationsNameTheProgramAndItsInstalledIcon) {
    for (const bool installed : {false, true}) {
        auto paths = std::make_shared<platform::fake::FakeAppPaths>(test::tempRoot());
        if (installed) paths->prefix = QStringLiteral("/usr");
        platform::ScopedPort<platform::AppPaths> pathsPort{paths};
        QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-icon-server");
        FakeNotificationServer server;
        ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));
        {
            platform::linux_::DBusUserNotifications post;
            post.post({"cpu.warning", "CPU use is high", "Load is 99%.", "", false});
            QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 1, 5000);
        }
        EXPECT_EQ(server.calls[0].appName, "Kestrova");
        EXPECT_EQ(server.calls[0].hints.value("desktop-entry").toString(), "com.vond.Kestrova");
        EXPECT_EQ(server.calls[0].appIcon, installed ? "com.vond.Kestrova" : "utilities-system-monitor");
        serverBus.unregisterService("org.freedesktop.Notifications");
        serverBus.unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus("fake-icon-server");
    }
}

#include "AlertNotifications_test.moc"
