#pragma once

#include "core/LoginItemManager.h"
#include "core/MetricHistoryRecorder.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/Tint.h"
#include "core/UserDefaults.h"

#include <QtQml/qqml.h>

namespace kestrova::ui {

// The core's services under their own names in QML, named once here so any view declares, say,
// `property SystemMonitor monitor` without importing the feature that shows it most, and the QML tools
// check what it reads. Views never make one: the program hands its own in.
struct SystemMonitorForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::SystemMonitor)
    QML_NAMED_ELEMENT(SystemMonitor)
    QML_UNCREATABLE("The system monitor is the program's own.")
};

struct ProcessManagerForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::ProcessManager)
    QML_NAMED_ELEMENT(ProcessManager)
    QML_UNCREATABLE("The process manager is the program's own.")
};

struct UserDefaultsForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::UserDefaults)
    QML_NAMED_ELEMENT(UserDefaults)
    QML_UNCREATABLE("The settings store is the program's own.")
};

struct MetricHistoryRecorderForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::MetricHistoryRecorder)
    QML_NAMED_ELEMENT(MetricHistoryRecorder)
    QML_UNCREATABLE("The metric history is the program's own.")
};

struct LoginItemManagerForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::core::LoginItemManager)
    QML_NAMED_ELEMENT(LoginItemManager)
    QML_UNCREATABLE("The login item is the program's own.")
};

// The tints models pick, as `Tint.green` and so on, for the theme's `tint()`.
namespace TintForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kestrova::core::tint)
QML_NAMED_ELEMENT(Tint)
} // namespace TintForeign

} // namespace kestrova::ui
