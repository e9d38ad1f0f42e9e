#pragma once

#include <QLoggingCategory>

namespace kestrova::core {

// The services' lifecycle events ("<Class> <event> <args>": constructed, start, stop, passes), written at
// debug level and so off unless "com.vond.Kestrova.lifecycle.debug" is enabled; tests read their order.
Q_DECLARE_LOGGING_CATEGORY(lifecycle)

} // namespace kestrova::core
