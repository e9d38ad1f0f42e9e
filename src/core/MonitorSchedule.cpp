/*
 * Turns a schedule into its printed form, with the interval written so that it reads back as the
 * same double.
 */
#include "core/MonitorSchedule.h"

#include <charconv>
#include <string_view>

namespace kestrova::core {

QString shortestDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    QString out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // Whole numbers come out of to_chars as "3" and become "3.0"; text with a point, an exponent
    // ("1e+20"), inf or nan stays.
    if (text.find_first_of(".einfa") == std::string_view::npos) out += QStringLiteral(".0");
    return out;
}

QString MonitorSchedule::description() const {
    if (!seconds_) return QStringLiteral("Kestrova.MonitorSchedule.stopped");
    return QStringLiteral("Kestrova.MonitorSchedule.running(%1)").arg(shortestDecimal(*seconds_));
}

} // namespace kestrova::core
