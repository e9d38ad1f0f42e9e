#include "core/SessionMarker.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

namespace kestrova::core {
namespace {

// Only the form the journal writes is accepted: anything else counts as no marker.
std::optional<QDateTime> parseUtcSeconds(const std::string& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    const QString value = QString::fromStdString(text);
    if (!form.match(value).hasMatch()) return std::nullopt;
    QDateTime date = QDateTime::fromString(value, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date.toUTC();
}

QString utcSeconds(const QDateTime& date) {
    QDateTime utc = date.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

} // namespace

QByteArray SessionMarker::encode() const {
    nlohmann::json object = {
        {"pid", pid}, {"started", utcSeconds(started).toStdString()}, {"version", version.toStdString()}};
    return QByteArray::fromStdString(object.dump());
}

std::optional<SessionMarker> SessionMarker::decode(const QByteArray& json) {
    const nlohmann::json object = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto pid = object.find("pid");
    const auto started = object.find("started");
    const auto version = object.find("version");
    if (pid == object.end() || started == object.end() || version == object.end()) return std::nullopt;
    if (!pid->is_number_integer() || !started->is_string() || !version->is_string()) return std::nullopt;
    const auto pidValue = pid->get<std::int64_t>();
    if (pidValue < INT32_MIN || pidValue > INT32_MAX) return std::nullopt;
    const auto date = parseUtcSeconds(started->get<std::string>());
    if (!date) return std::nullopt;
    return SessionMarker{static_cast<std::int32_t>(pidValue), *date,
                         QString::fromStdString(version->get<std::string>())};
}

} // namespace kestrova::core
