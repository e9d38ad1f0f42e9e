/*
 * Formats the remaining minutes as hours and two-digit minutes, so 65 gives 1:05, with a suffix
 * chosen by isCharging.
 */
#include "core/BatteryStatus.h"

namespace kestrova::core {

std::optional<QString> BatteryStatus::timeRemainingText() const {
    if (!minutesRemaining || *minutesRemaining < 1) return std::nullopt;
    const int minutes = *minutesRemaining;
    return QString::asprintf("%d:%02d", minutes / 60, minutes % 60) +
           (isCharging ? QStringLiteral(" to full") : QStringLiteral(" left"));
}

} // namespace kestrova::core
