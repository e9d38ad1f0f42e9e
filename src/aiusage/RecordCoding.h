/*
 * Reads typed fields out of a JSON object and writes ids back as text. The typed readers find
 * their key through member() and answer nullopt instead of converting, so a caller can reject a
 * record on one bad field.
 */
#pragma once

#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>

// Strict reading helpers for the stored records: a missing key or a value of another type is a failure.
namespace kestrova::aiusage::coding {

// The pointer leads into the object itself and is good only while that lives unchanged.
inline const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

inline std::optional<QString> text(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

inline std::optional<bool> boolean(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

inline std::optional<double> number(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    // Integers pass too: 3 reads as 3.0.
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

inline std::optional<QUuid> uuid(const nlohmann::json& object, const char* key) {
    const auto value = text(object, key);
    // 36 characters is the form without braces, which fromString() would also accept with them.
    if (!value || value->size() != 36) return std::nullopt;
    const QUuid id = QUuid::fromString(*value);
    // fromString() answers malformed text with the null id, so a null id counts only when the text
    // spells it out.
    if (id.isNull() && *value != QStringLiteral("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return id;
}

inline std::string uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

} // namespace kestrova::aiusage::coding
