/*
 * Defines the lifecycle category with warnings as its default threshold.
 */
#include "core/LifecycleLog.h"

namespace kestrova::core {

Q_LOGGING_CATEGORY(lifecycle, "com.vond.Kestrova.lifecycle", QtWarningMsg)

} // namespace kestrova::core
