#pragma once

#include "platform/LinkStats.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace kestrova::platform::linux_ {

// Device names and speeds from NetworkManager (GetAllDevices, then each device's Interface and
// DeviceType, the wired Speed and the wireless Bitrate), asked asynchronously so the main thread never
// waits; sysfs names and speeds stand in for what NetworkManager does not say. Lives on the thread that
// calls refresh (the main thread), whose event loop delivers the replies.
class NetworkManagerLinkDevices final : public LinkDevices {
public:
    NetworkManagerLinkDevices(QDBusConnection bus, QString sysRoot = QStringLiteral("/"));
    ~NetworkManagerLinkDevices() override;

    std::map<std::string, LinkDevice> devices() override;
    void refresh() override;

    // The label for a NetworkManager DeviceType; empty for types without one.
    static QString labelForDeviceType(uint type);

private:
    std::map<std::string, LinkDevice> sysfsDevices() const;
    void lookUpDevice(const QString& path, quint64 generation);
    void finishOne(quint64 generation);

    QDBusConnection bus_;
    QString sysRoot_;
    QObject context_; // owns the reply watchers; destroying it drops replies still on their way
    std::map<std::string, LinkDevice> cache_, fresh_;
    quint64 generation_ = 0;
    int outstanding_ = 0;
    bool pending_ = false;
};

} // namespace kestrova::platform::linux_
