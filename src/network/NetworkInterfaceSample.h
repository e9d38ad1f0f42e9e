#pragma once

#include "network/InterfaceKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::network {

// One network interface as sampled: the kernel's cumulative counters and the rates since the sample before.
struct NetworkInterfaceSample {
    QString name; // the identity
    QString displayName;
    InterfaceKind kind = InterfaceKind::other;
    quint32 mtu = 0;
    quint64 linkSpeedBitsPerSecond = 0; // 0 when unknown
    QStringList addresses;
    quint64 packetsIn = 0;
    quint64 packetsOut = 0;
    quint64 bytesIn = 0;
    quint64 bytesOut = 0;
    quint64 errorsIn = 0;
    quint64 errorsOut = 0;
    quint64 drops = 0;
    quint64 multicastIn = 0;
    quint64 multicastOut = 0;
    quint64 collisions = 0;
    double packetsInPerSecond = 0;
    double packetsOutPerSecond = 0;
    double bytesInPerSecond = 0;
    double bytesOutPerSecond = 0;
    double errorsPerSecond = 0;
    double dropsPerSecond = 0;
    QList<double> packetsInHistory;
    QList<double> packetsOutHistory;

    // "1.0 Gb/s", "867 Mb/s"; absent while the speed is unknown.
    std::optional<QString> linkSpeedText() const;

    bool operator==(const NetworkInterfaceSample&) const = default;
};

} // namespace kestrova::network
