// The power budget from UPower and power-profiles-daemon stand-ins on the test's private session bus.
#include "core/MonitorCoordinator.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakePowerSignals.h"
#include "platform/linux/DBusPowerSignals.h"
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

using namespace kestrova::core;
using kestrova::platform::ScopedPort;

namespace {

const char* const kFakeConnection = "kestrova-fake-power-services";

void sendPropertiesChanged(const QString& path, const QString& interface, const QString& name, const QVariant& v) {
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interface << QVariantMap{{name, v}} << QStringList{};
    QDBusConnection(QString::fromLatin1(kFakeConnection)).send(signal);
}

// Qt learns a watched name's owner asynchronously; one blocking round trip to the bus afterwards
// makes sure it has, so the first signal is not dropped as coming from an unknown sender.
void settleBus() { QDBusConnection::sessionBus().interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus")); }

} // namespace

class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)
public:
    std::atomic<bool> battery{false};
    bool onBattery() const { return battery; }
    void set(bool v) {
        battery = v;
        sendPropertiesChanged("/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery", v);
    }
};

class FakePowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    std::atomic<bool> saver{false};
    QString activeProfile() const { return saver ? QStringLiteral("power-saver") : QStringLiteral("balanced"); }
    void set(bool v) {
        saver = v;
        sendPropertiesChanged("/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", "ActiveProfile",
                              activeProfile());
    }
};

// GNOME's screen saver, holding its answer to GetActive until the test sends it.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    std::atomic<bool> asked{false};
    QDBusMessage question; // written before `asked`

public slots:
    bool GetActive() {
        setDelayedReply(true);
        question = message();
        asked = true;
        return false;
    }
};

// Counts a signal of the test's own. Sent after other messages on the same connection, it arrives
// after them, so its arrival says the adapter has handled those.
class Fence : public QObject {
    Q_OBJECT
public:
    int passed = 0;

public slots:
    void pass() { ++passed; }
};

// The stand-ins answer on a connection and thread of their own, so the adapter's blocking reads
// from the main thread get their replies.
class PowerBudgetTest : public ::testing::Test {
protected:
    QThread serviceThread;
    FakeUPower upower;
    FakePowerProfiles profiles;
    QDBusConnection services = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kFakeConnection);

    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
        serviceThread.start();
        upower.moveToThread(&serviceThread);
        profiles.moveToThread(&serviceThread);
    }
    void TearDown() override {
        services.unregisterService("org.freedesktop.UPower");
        services.unregisterService("net.hadess.PowerProfiles");
        services.unregisterObject("/org/freedesktop/UPower");
        services.unregisterObject("/net/hadess/PowerProfiles");
        QDBusConnection::disconnectFromBus(kFakeConnection);
        serviceThread.quit();
        serviceThread.wait();
    }
    void publish() {
        ASSERT_TRUE(services.registerObject("/org/freedesktop/UPower", &upower, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(services.registerObject("/net/hadess/PowerProfiles", &profiles,
                                            QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(services.registerService("org.freedesktop.UPower"));
        ASSERT_TRUE(services.registerService("net.hadess.PowerProfiles"));
    }
};

TEST_F(PowerBudgetTest, MissingServicesMeanWallPower) {
    kestrova::platform::linux_::DBusPowerSource source(QDBusConnection::sessionBus());
    EXPECT_FALSE(source.onBattery());
    EXPECT_FALSE(source.lowPowerMode());
}

TEST_F(PowerBudgetTest, BudgetFollowsTheServices) {
    publish();
    auto source = std::make_shared<kestrova::platform::linux_::DBusPowerSource>(QDBusConnection::sessionBus());
    ScopedPort<kestrova::platform::PowerSource> powerPort(source);
    ScopedPort<kestrova::platform::DisplaySleep> displayPort(std::make_shared<kestrova::platform::fake::FakeDisplaySleep>());
    ScopedPort<kestrova::platform::SystemPowerEvents> wakePort(
        std::make_shared<kestrova::platform::fake::FakeSystemPowerEvents>());
    UserDefaults defaults(kestrova::test::tempRoot() + "/power-budget.json");
    MonitorCoordinator c(MonitorRegistry{}, defaults);
    c.startUp();
    settleBus();
    EXPECT_EQ(c.budget(), PowerBudget::wall);

    upower.set(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.budget() == PowerBudget::battery; }, 5000));
    EXPECT_EQ(c.applied()->system, MonitorSchedule::running(6)); // no window: background rate doubled

    profiles.set(true); // power saving wins whatever the source
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.budget() == PowerBudget::lowPower; }, 5000));
    upower.set(false);
    profiles.set(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.budget() == PowerBudget::wall; }, 5000));

    // The service going away counts as wall power too.
    upower.battery = true;
    c.refreshBudget();
    EXPECT_EQ(c.budget(), PowerBudget::battery);
    services.unregisterService("org.freedesktop.UPower");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.budget() == PowerBudget::wall; }, 5000));
}

TEST_F(PowerBudgetTest, ScreenSaverAndWakeSignals) {
    // The services run before the adapters subscribe, as on a desktop session.
    ASSERT_TRUE(services.registerService("org.gnome.ScreenSaver"));
    ASSERT_TRUE(services.registerService("org.freedesktop.login1"));
    kestrova::platform::linux_::DBusDisplaySleep displays(QDBusConnection::sessionBus());
    kestrova::platform::linux_::DBusSystemPowerEvents logind(QDBusConnection::sessionBus());
    std::vector<bool> asleep;
    int wakes = 0;
    displays.observe([&](bool a) { asleep.push_back(a); });
    logind.observeWake([&] { ++wakes; });
    settleBus();
    // The adapters follow the services by name; Qt learns each name's owner from a reply its event loop
    // takes, and a signal that comes before then is not matched. Let those replies land first.
    QTest::qWait(300);

    const auto emitSignal = [&](const char* path, const char* iface, const char* name, bool value) {
        QDBusMessage s = QDBusMessage::createSignal(path, iface, name);
        s << value;
        services.send(s);
    };
    emitSignal("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", true);
    emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", true);
    emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", false);
    emitSignal("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return asleep.size() == size_t{2}; }, 5000));
    EXPECT_EQ(asleep, (std::vector<bool>{true, false}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wakes == 1; }, 5000)); // going to sleep is no wake
    services.unregisterService("org.gnome.ScreenSaver");
    services.unregisterService("org.freedesktop.login1");
}

// The first GetActive answer can come after a newer ActiveChanged; the signal's state must stand.
TEST_F(PowerBudgetTest, AScreenSaverAnswerOlderThanASignalIsDropped) {
    struct Case {
        const char* name;
        std::optional<bool> signalBeforeAnswer;
        std::vector<bool> heard;
    };
    const Case cases[] = {
        {"the answer alone", std::nullopt, {true}},
        {"a signal after the question", false, {false}},
    };
    Fence fence;
    ASSERT_TRUE(QDBusConnection::sessionBus().connect({}, "/fence", "com.vond.Kestrova.Test", "Fence", &fence,
                                                      SLOT(pass())));
    for (const Case& c : cases) {
        FakeScreenSaver saver;
        saver.moveToThread(&serviceThread);
        ASSERT_TRUE(
            services.registerObject("/org/gnome/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services.registerService("org.gnome.ScreenSaver"));
        {
            kestrova::platform::linux_::DBusDisplaySleep displays(QDBusConnection::sessionBus());
            std::vector<bool> heard;
            displays.observe([&](bool a) { heard.push_back(a); });
            ASSERT_TRUE(QTest::qWaitFor([&] { return saver.asked.load(); }, 5000)) << c.name;
            settleBus();

            if (c.signalBeforeAnswer) {
                QDBusMessage s = QDBusMessage::createSignal("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
                                                            "ActiveChanged");
                s << *c.signalBeforeAnswer;
                services.send(s);
            }
            services.send(saver.question.createReply(true));
            const int fences = fence.passed;
            services.send(QDBusMessage::createSignal("/fence", "com.vond.Kestrova.Test", "Fence"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return fence.passed > fences; }, 5000)) << c.name;
            EXPECT_EQ(heard, c.heard) << c.name;
        }
        services.unregisterService("org.gnome.ScreenSaver");
        services.unregisterObject("/org/gnome/ScreenSaver");
    }
}

#include "PowerBudget_test.moc"
