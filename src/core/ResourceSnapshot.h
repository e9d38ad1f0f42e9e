#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace kestrova::core {

// One sample of the whole system. Byte figures are bytes; CPU figures are percent of the whole machine.
// A fresh snapshot is all zero with a normal pressure level, which is also what the sampler starts from.
struct ResourceSnapshot {
    Q_GADGET
    Q_PROPERTY(double totalCPU MEMBER totalCPU)
    Q_PROPERTY(double userCPU MEMBER userCPU)
    Q_PROPERTY(double sysCPU MEMBER sysCPU)
    Q_PROPERTY(quint64 usedMemoryBytes MEMBER usedMemoryBytes)
    Q_PROPERTY(quint64 freeMemoryBytes MEMBER freeMemoryBytes)
    Q_PROPERTY(quint64 totalMemoryBytes MEMBER totalMemoryBytes)
    Q_PROPERTY(quint64 diskUsedBytes MEMBER diskUsedBytes)
    Q_PROPERTY(quint64 diskTotalBytes MEMBER diskTotalBytes)
    Q_PROPERTY(quint64 diskPurgeableBytes MEMBER diskPurgeableBytes)
    Q_PROPERTY(quint64 diskFreeBytes MEMBER diskFreeBytes)
    Q_PROPERTY(quint64 swapUsedBytes MEMBER swapUsedBytes)
    Q_PROPERTY(quint64 swapTotalBytes MEMBER swapTotalBytes)
    Q_PROPERTY(qint64 pressureLevel MEMBER pressureLevel)
public:
    double totalCPU = 0;
    double userCPU = 0;
    double sysCPU = 0;
    quint64 usedMemoryBytes = 0;
    quint64 freeMemoryBytes = 0;
    quint64 totalMemoryBytes = 0;
    quint64 diskUsedBytes = 0;
    quint64 diskTotalBytes = 0;
    quint64 diskPurgeableBytes = 0; // changeable
    // What can still be written. Not total − used: the blocks a filesystem keeps in reserve are neither.
    quint64 diskFreeBytes = 0;
    quint64 swapUsedBytes = 0;      // 0 when swap usage cannot be read
    quint64 swapTotalBytes = 0;     // 0 when swap usage cannot be read
    qint64 pressureLevel = 1;       // 1 normal, 2 warning, 4 critical; 1 when unreadable
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::ResourceSnapshot)
