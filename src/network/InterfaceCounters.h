#pragma once

#include "network/InterfaceKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QList>
#include <optional>

namespace kestrova::network {

// One interface's running totals as read from the kernel; nothing here is a rate.
struct InterfaceCounters {
    QString name;
    quint64 packetsIn = 0, packetsOut = 0, bytesIn = 0, bytesOut = 0, errorsIn = 0, errorsOut = 0, drops = 0,
            multicastIn = 0, multicastOut = 0, collisions = 0;
    quint32 mtu = 0;
    quint64 linkSpeed = 0; // bits per second
    QStringList addresses;
    // The kernel's word on the link's kind, preferred to the name rule; absent when it said nothing.
    std::optional<InterfaceKind> kindHint;
    bool operator==(const InterfaceCounters&) const = default;

    // Every interface in kernel order, each with its addresses; empty when the kernel read fails.
    static QList<InterfaceCounters> readAll();
    // Interface name → numeric addresses; empty when unreadable.
    static QHash<QString, QStringList> addressesByName();
};

} // namespace kestrova::network
