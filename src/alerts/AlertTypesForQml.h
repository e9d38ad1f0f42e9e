#pragma once

#include "core/ProcessManager.h"

#include <QtQml/qqml.h>

namespace kestrova::alerts {

// The core's process manager under its own name in QML, so the banners declare what they are handed.
struct ProcessManagerForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::ProcessManager)
    QML_NAMED_ELEMENT(ProcessManager)
    QML_UNCREATABLE("The process manager is the program's own.")
};

} // namespace kestrova::alerts
