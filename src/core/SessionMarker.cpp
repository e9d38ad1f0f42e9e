#include "core/SessionMarker.h"

#include "core/Iso8601.h"
#include "core/StateFileRead.h"

#include <nlohmann/json.hpp>

namespace kestrova::core {
namespace {

// Internet date-times in whole seconds, as the marker is written; fractions or other forms count as no
// marker.
std::optional<QDateTime> parseWholeSeconds(const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (value.contains(QChar('.'))) return std::nullopt;
    return parseIso8601(value);
}

} // namespace

QByteArray SessionMarker::encode() const {
    nlohmann::json object = {
        {"pid", pid}, {"started", formatIso8601(started).toStdString()}, {"version", version.toStdString()}};
    return QByteArray::fromStdString(object.dump());
}

std::optional<SessionMarker> SessionMarker::decode(const QByteArray& json) {
    const nlohmann::json object = parseStateJson(json).value_or(nlohmann::json());
    if (!object.is_object()) return std::nullopt;
    const auto pid = object.find("pid");
    const auto started = object.find("started");
    const auto version = object.find("version");
    if (pid == object.end() || started == object.end() || version == object.end()) return std::nullopt;
    if (!pid->is_number_integer() || !started->is_string() || !version->is_string()) return std::nullopt;
    // An unsigned value above the signed 64-bit range would wrap into it, so it is refused first.
    if (pid->is_number_unsigned() && pid->get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
    const auto pidValue = pid->get<std::int64_t>();
    if (pidValue < INT32_MIN || pidValue > INT32_MAX) return std::nullopt;
    const auto date = parseWholeSeconds(started->get<std::string>());
    if (!date) return std::nullopt;
    return SessionMarker{static_cast<std::int32_t>(pidValue), *date,
                         QString::fromStdString(version->get<std::string>())};
}

} // namespace kestrova::core
