/*
 * Builds a table of network interfaces with display names and speeds from two sources. refresh()
 * starts an asynchronous round: it lists NetworkManager's devices, lookUpDevice() queries each
 * one, and finishOne() counts the answers and publishes fresh_ as cache_ after the last. devices()
 * starts no query; it reads sysfs anew and lays cache_ over it. The replies arrive through the
 * event loop of the owning thread, so the shared members need no lock.
 */
#include "platform/linux/NetworkManagerLinkDevices.h"

#include "platform/linux/ProcFiles.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace kestrova::platform::linux_ {
namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 5000;
constexpr uint kEthernet = 1, kWifi = 2;

} // namespace

NetworkManagerLinkDevices::NetworkManagerLinkDevices(QDBusConnection bus, QString sysRoot)
    : bus_(std::move(bus)), sysRoot_(std::move(sysRoot)) {}

NetworkManagerLinkDevices::~NetworkManagerLinkDevices() = default;

QString NetworkManagerLinkDevices::labelForDeviceType(uint type) {
    switch (type) {
    case 1: return QStringLiteral("Ethernet");
    case 2: return QStringLiteral("Wi-Fi");
    case 5: return QStringLiteral("Bluetooth");
    case 8: return QStringLiteral("Mobile broadband");
    case 10: return QStringLiteral("Bond");
    case 11: return QStringLiteral("VLAN");
    case 13: return QStringLiteral("Bridge");
    case 15: return QStringLiteral("Team");
    case 16: return QStringLiteral("Tunnel");
    case 17: return QStringLiteral("IP tunnel");
    case 20: return QStringLiteral("Virtual Ethernet");
    case 22: return QStringLiteral("Dummy");
    case 23: return QStringLiteral("PPP");
    case 29: return QStringLiteral("WireGuard");
    case 31: return QStringLiteral("VRF");
    case 32: return QStringLiteral("Loopback");
    default: return {};
    }
}

std::map<std::string, LinkDevice> NetworkManagerLinkDevices::sysfsDevices() const {
    std::map<std::string, LinkDevice> table;
    const QString base = QString::fromStdString(joinRoot(sysRoot_, "/sys/class/net"));
    for (const QString& name : QDir(base).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString dir = base + QLatin1Char('/') + name;
        const std::string d = dir.toStdString();
        // An unreadable type becomes 0, which matches none of the type checks below.
        const quint64 type = parseUnsigned(readSmallFile(d + "/type").value_or(std::string())).value_or(0);
        if (type == 772) continue; // loopback has its own fallback name
        LinkDevice device;
        // sysfs gives the speed in Mb/s, so 1000 becomes 1,000,000,000 bits per second. When the
        // file yields no number, the speed stays unset.
        if (const auto mbps = parseUnsigned(readSmallFile(d + "/speed").value_or(std::string())))
            device.speedBitsPerSecond = *mbps * 1000000ULL;
        // The order matters: a wireless adapter can also have type 1 and a device entry, so it
        // must be recognised before the Ethernet test. Type 1 alone is not enough for Ethernet,
        // since virtual interfaces use it too; the device entry shows that hardware stands behind
        // the interface.
        if (QFileInfo::exists(dir + QStringLiteral("/wireless")) || QFileInfo::exists(dir + QStringLiteral("/phy80211")))
            device.displayName = "Wi-Fi";
        else if (QFileInfo::exists(dir + QStringLiteral("/bridge")))
            device.displayName = "Bridge";
        else if (QFileInfo::exists(dir + QStringLiteral("/tun_flags")))
            device.displayName = "Tunnel";
        else if (type == 1 && QFileInfo::exists(dir + QStringLiteral("/device")))
            device.displayName = "Ethernet";
        // Interfaces with neither a name nor a speed are left out of the table.
        if (!device.displayName.empty() || device.speedBitsPerSecond) table[name.toStdString()] = device;
    }
    return table;
}

std::map<std::string, LinkDevice> NetworkManagerLinkDevices::devices() {
    auto table = sysfsDevices();
    for (const auto& [name, device] : cache_) {
        // This adds an entry for an interface that sysfsDevices() left out. The checks below keep
        // the sysfs value wherever the cached one is empty.
        auto& entry = table[name];
        if (!device.displayName.empty()) entry.displayName = device.displayName;
        if (device.speedBitsPerSecond) entry.speedBitsPerSecond = device.speedBitsPerSecond;
    }
    return table;
}

void NetworkManagerLinkDevices::refresh() {
    // One round runs at a time, because rounds share fresh_ and outstanding_. A call during a
    // running round is dropped, not queued.
    if (pending_ || !bus_.isConnected()) return;
    pending_ = true;
    // The callbacks carry this number and ignore their reply if generation_ has moved on, so an
    // old answer cannot alter a newer round's count or table.
    const quint64 generation = ++generation_;
    fresh_.clear();
    auto call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/NetworkManager"), kService,
                                               QStringLiteral("GetAllDevices"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this, watcher, generation] {
        watcher->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>> reply = *watcher;
        if (generation != generation_) return;
        if (reply.isError()) {
            // No NetworkManager: what it said before stays; sysfs covers the rest.
            pending_ = false;
            return;
        }
        const auto paths = reply.value();
        // The extra 1 stands for this handler and is released by finishOne() below. With 3 devices
        // the count starts at 4; with none it starts at 1, so an empty list still completes the
        // round.
        outstanding_ = static_cast<int>(paths.size()) + 1;
        for (const auto& path : paths) lookUpDevice(path.path(), generation);
        finishOne(generation);
    });
}

// Each device holds one share of outstanding_. Every path through the current round's callbacks
// must call finishOne() exactly once: a missed call would leave pending_ set and block later
// refreshes, while an extra one would publish an incomplete table.
void NetworkManagerLinkDevices::lookUpDevice(const QString& path, quint64 generation) {
    auto call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
    call << kDevice;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this, watcher, path, generation] {
        watcher->deleteLater();
        if (generation != generation_) return;
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        // A device that fails to answer, for instance because it has just been removed, is skipped
        // without failing the round.
        if (reply.isError()) return finishOne(generation);
        const QVariantMap properties = reply.value();
        const std::string name = properties.value(QStringLiteral("Interface")).toString().toStdString();
        const uint type = properties.value(QStringLiteral("DeviceType")).toUInt();
        if (name.empty()) return finishOne(generation);
        // A type without a label stores an empty name, so devices() falls back to the sysfs name.
        fresh_[name].displayName = labelForDeviceType(type).toStdString();
        // Only wired and wireless devices are asked for a speed. For these the share of
        // outstanding_ passes on to the second call.
        if (type != kEthernet && type != kWifi) return finishOne(generation);
        // Wired Speed is in Mb/s, wireless Bitrate in kb/s.
        const bool wifi = type == kWifi;
        auto get = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
        get << (wifi ? QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless")
                     : QStringLiteral("org.freedesktop.NetworkManager.Device.Wired"))
            << (wifi ? QStringLiteral("Bitrate") : QStringLiteral("Speed"));
        auto* speedWatcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, kCallTimeoutMs), &context_);
        QObject::connect(speedWatcher, &QDBusPendingCallWatcher::finished, &context_,
                         [this, speedWatcher, name, wifi, generation] {
                             speedWatcher->deleteLater();
                             if (generation != generation_) return;
                             const QDBusPendingReply<QDBusVariant> value = *speedWatcher;
                             if (!value.isError()) {
                                 const quint64 raw = value.value().variant().toULongLong();
                                 // A wireless 866700 kb/s becomes 866,700,000 bits per second, and
                                 // a wired 1000 Mb/s becomes 1,000,000,000.
                                 fresh_[name].speedBitsPerSecond = raw * (wifi ? 1000ULL : 1000000ULL);
                             }
                             finishOne(generation);
                         });
    });
}

void NetworkManagerLinkDevices::finishOne(quint64 generation) {
    if (generation != generation_ || --outstanding_ > 0) return;
    // The table is replaced as a whole, so devices() never sees a half-filled round, and devices
    // that NetworkManager no longer lists drop out of the cache.
    cache_ = std::move(fresh_);
    fresh_.clear();
    pending_ = false;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<LinkDevices> LinkDevices::makeDefault() {
    return std::make_shared<linux_::NetworkManagerLinkDevices>(QDBusConnection::systemBus());
}
} // namespace kestrova::platform
