#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace kestrova::core {

// One logical core in one core sample; shares are percent of that core's ticks since the previous sample.
struct CoreSample {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 clusterIndex MEMBER clusterIndex)
    Q_PROPERTY(double userPercent MEMBER userPercent)
    Q_PROPERTY(double systemPercent MEMBER systemPercent)
    Q_PROPERTY(double nicePercent MEMBER nicePercent)
public:
    qint64 id = 0;           // position in the kernel's per-processor list
    qint64 clusterIndex = 0; // 0 when the topology does not cover the core
    double userPercent = 0;
    double systemPercent = 0;
    double nicePercent = 0;

    qint64 identity() const { return id; }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::CoreSample)
