/*
 * Checks how network interfaces get their display names and speeds, from NetworkManager over D-Bus
 * and from sysfs. A fake manager lists three device objects, each showing its properties through
 * adaptors, one adaptor per D-Bus interface. The reader's refresh only starts the query, and its
 * answers arrive through the event loop, so the tests must let the loop run before they look. The
 * second test has no manager on the bus and expects the sysfs names alone.
 */
#include "platform/linux/NetworkManagerLinkDevices.h"

#include "TestEnv.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kestrova::platform;

namespace {

// Holds the plain values; the adaptors attached to it decide which D-Bus interfaces show them.
class FakeDevice : public QObject {
    Q_OBJECT
public:
    QString interfaceName;
    uint deviceType = 0;
    uint speed = 0;
    uint bitrate = 0;
};

// Adaptors must be children of the exported object: that is how QtDBus finds them, and it also
// ties their lifetime to the device.
class DeviceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(QString Interface READ interfaceName)
    Q_PROPERTY(uint DeviceType READ deviceType)
public:
    explicit DeviceAdaptor(FakeDevice* d) : QDBusAbstractAdaptor(d), d_(d) {}
    QString interfaceName() const { return d_->interfaceName; }
    uint deviceType() const { return d_->deviceType; }

private:
    FakeDevice* d_;
};

// NetworkManager gives a wired speed in megabits per second.
class WiredAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device.Wired")
    Q_PROPERTY(uint Speed READ speed)
public:
    explicit WiredAdaptor(FakeDevice* d) : QDBusAbstractAdaptor(d), d_(d) {}
    uint speed() const { return d_->speed; }

private:
    FakeDevice* d_;
};

// Here the unit is kilobits per second, unlike the wired interface.
class WirelessAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device.Wireless")
    Q_PROPERTY(uint Bitrate READ bitrate)
public:
    explicit WirelessAdaptor(FakeDevice* d) : QDBusAbstractAdaptor(d), d_(d) {}
    uint bitrate() const { return d_->bitrate; }

private:
    FakeDevice* d_;
};

class FakeNetworkManagerRoot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
public:
    QList<QDBusObjectPath> paths;
public slots:
    QList<QDBusObjectPath> GetAllDevices() { return paths; }
};

// NetworkManager's manager object and three devices, served from a connection of their own.
struct FakeNetworkManager {
    // A connection separate from the reader's sessionBus(), so the calls really travel over the
    // bus.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-nm");
    FakeNetworkManagerRoot root;
    // Held by pointer because the bus and the adaptors keep each device's address, which must not
    // move when the vector grows.
    std::vector<std::unique_ptr<FakeDevice>> devices;

    void add(const QString& name, uint type, uint speed, uint bitrate) {
        auto d = std::make_unique<FakeDevice>();
        d->interfaceName = name;
        d->deviceType = type;
        d->speed = speed;
        d->bitrate = bitrate;
        new DeviceAdaptor(d.get());
        // Type 1 is Ethernet and type 2 is Wi-Fi; others, such as 29 for WireGuard, get no
        // interface with a speed.
        if (type == 1) new WiredAdaptor(d.get());
        if (type == 2) new WirelessAdaptor(d.get());
        // Numbered before the device is stored, so the paths run from 1 to 3.
        const QString path = QStringLiteral("/org/freedesktop/NetworkManager/Devices/%1").arg(devices.size() + 1);
        bus.registerObject(path, d.get(), QDBusConnection::ExportAdaptors);
        root.paths.append(QDBusObjectPath(path));
        devices.push_back(std::move(d));
    }
    FakeNetworkManager() {
        add("enp3s0", 1, 2500, 0);
        add("wlp2s0", 2, 0, 866700);
        add("wg0", 29, 0, 0);
        bus.registerObject("/org/freedesktop/NetworkManager", &root, QDBusConnection::ExportAllSlots);
        // Claimed last, once the whole device list can be served.
        bus.registerService("org.freedesktop.NetworkManager");
    }
    ~FakeNetworkManager() {
        // The bus member still holds the connection during the disconnect below, so the name is
        // released explicitly; the next test needs it gone.
        bus.unregisterService("org.freedesktop.NetworkManager");
        QDBusConnection::disconnectFromBus("fake-nm");
    }
};

} // namespace

TEST(NetworkManagerLinkDevices, MapsDeviceTypesAndSpeedsWithoutBlocking) {
    FakeNetworkManager nm;
    // The sysfs root does not exist, so whatever is reported comes from the fake.
    linux_::NetworkManagerLinkDevices reader(QDBusConnection::sessionBus(), kestrova::test::fixture("missing"));
    reader.refresh();
    EXPECT_TRUE(reader.devices().empty()); // the answer is still on its way
    // Waiting runs the event loop, which serves the fake's side as well as the reader's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.devices().size() == 3; }, 5000));
    const auto devices = reader.devices();
    // 2500 Mbit/s times 1000000.
    EXPECT_EQ(devices.at("enp3s0"), (LinkDevice{"Ethernet", 2500000000ULL}));
    // 866700 kbit/s times 1000.
    EXPECT_EQ(devices.at("wlp2s0"), (LinkDevice{"Wi-Fi", 866700000ULL}));
    EXPECT_EQ(devices.at("wg0"), (LinkDevice{"WireGuard", 0}));
}

TEST(NetworkManagerLinkDevices, WithoutNetworkManagerSysfsNamesStand) {
    // The private bus has no NetworkManager: the lookup fails and the sysfs table is all there is.
    linux_::NetworkManagerLinkDevices reader(QDBusConnection::sessionBus(), kestrova::test::fixture("net-procdev"));
    reader.refresh();
    // Leaves time for the failed look-up to come back, which must not disturb the sysfs entries.
    QTest::qWait(200);
    const auto devices = reader.devices();
    // The loopback interface is left out.
    EXPECT_EQ(devices.count("lo"), 0u);
    EXPECT_EQ(devices.at("wlan0").displayName, "Wi-Fi");
    EXPECT_EQ(devices.at("br0").displayName, "Bridge");
    EXPECT_EQ(devices.at("tun0").displayName, "Tunnel");
    EXPECT_EQ(devices.at("eth0").speedBitsPerSecond, 1000000000ULL);
}

#include "NetworkManagerLinkDevices_test.moc"
