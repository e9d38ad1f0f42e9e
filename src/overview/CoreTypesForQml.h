#pragma once

#include "core/CoreWorkload.h"
#include "core/SystemMonitor.h"

#include <QtQml/qqml.h>

namespace kestrova::overview {

// The core's sampler under its own name in QML, so views declare `property SystemMonitor monitor` and the
// QML tools check what they read of it. Views never make one: the program hands its own in.
struct SystemMonitorForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::SystemMonitor)
    QML_NAMED_ELEMENT(SystemMonitor)
    QML_UNCREATABLE("The system monitor is the program's own.")
};

// A pass's processor demand, as the Cores view hands it on.
struct CoreWorkloadForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::CoreWorkload)
    QML_VALUE_TYPE(coreWorkload)
};

} // namespace kestrova::overview
