/*
 * Turns a fleet snapshot into one line of JSON and back. Both directions are all or nothing:
 * encoding gives no bytes if a value cannot be represented, and decoding gives no snapshot if a
 * required field is missing or a present one has the wrong type. The decoder reads every field
 * through a Reader, which remembers a failure instead of stopping, so one check after the last
 * read settles the whole record. A new field has to be added to both functions under the same key.
 */
#include "fleet/FleetSnapshot.h"

#include "core/Iso8601.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace kestrova::fleet {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }

// A field's value when it has the field's type; nothing when it is missing, null or of another type.
struct Reader {
    // A reference, so the parsed document must outlive the reader.
    const json& object;
    // Once set it stays set; no later successful read clears it.
    bool failed = false;

    const json* find(const char* key) const {
        const auto it = object.find(key);
        // A JSON null counts as missing: harmless for an optional field, a failure for a required
        // one.
        return it == object.end() || it->is_null() ? nullptr : &*it;
    }
    const json* required(const char* key) {
        const json* value = find(key);
        if (!value) failed = true;
        return value;
    }

    static std::optional<qint64> asInt64(const json& v) {
        // Tested first because the library also answers is_number_integer() with true for unsigned
        // values. 9223372036854775808, one above the signed maximum, is refused here instead of
        // wrapping to a negative number.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
            return static_cast<qint64>(u);
        }
        if (v.is_number_integer()) return v.get<std::int64_t>();
        return std::nullopt;
    }
    static std::optional<quint64> asUInt64(const json& v) {
        if (v.is_number_unsigned()) return v.get<std::uint64_t>();
        // The parser stores non-negative whole numbers as unsigned, so from parsed text mostly
        // negative ones arrive here, and -1 is refused.
        if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<quint64>(v.get<std::int64_t>());
        return std::nullopt;
    }
    static std::optional<double> asDouble(const json& v) {
        // Whole numbers pass too: a cpuPercent written as 12 is read as 12.0. The integer readers
        // are stricter and refuse 12.0.
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }

    // On failure it returns an empty T as a filler, which the caller must not use before checking
    // failed.
    template <class T, class Convert>
    T take(const char* key, Convert convert) {
        const json* v = required(key);
        if (!v) return T{};
        const auto value = convert(*v);
        if (!value) {
            failed = true;
            return T{};
        }
        return *value;
    }
    // Absence is fine, a wrong type is not: "fanRPM": null gives no value, while "fanRPM": "900"
    // fails the whole record.
    template <class T, class Convert>
    std::optional<T> maybe(const char* key, Convert convert) {
        const json* v = find(key);
        if (!v) return std::nullopt;
        const auto value = convert(*v);
        if (!value) failed = true;
        return value;
    }

    qint64 int64(const char* key) { return take<qint64>(key, asInt64); }
    quint64 uint64(const char* key) { return take<quint64>(key, asUInt64); }
    double number(const char* key) { return take<double>(key, asDouble); }
    QString string(const char* key) {
        return take<QString>(key, [](const json& v) -> std::optional<QString> {
            if (!v.is_string()) return std::nullopt;
            // Borrows the string inside the document, so the only copy made is the conversion to
            // QString.
            return QString::fromStdString(v.get_ref<const std::string&>());
        });
    }
};

} // namespace

std::optional<QByteArray> encodeFleetSnapshot(const FleetSnapshot& s) {
    // The library writes NaN and infinity as null, which the decoder would take for a missing
    // field, so the snapshot is refused here. An absent temperature counts as 0 and passes.
    for (double d : {s.uptimeSeconds, s.cpuPercent, s.networkInBytesPerSecond, s.networkOutBytesPerSecond,
                     s.cpuTemperatureCelsius.value_or(0)})
        if (!std::isfinite(d)) return std::nullopt;
    const QString capturedAt = core::formatIso8601(s.capturedAt);
    if (capturedAt.isEmpty()) return std::nullopt;

    // Keeps the keys in the order they are added below; the plain json type would sort them by
    // name.
    ordered_json o;
    o["version"] = s.version;
    o["machineID"] = utf8(s.machineID);
    o["name"] = utf8(s.name);
    o["model"] = utf8(s.model);
    o["osVersion"] = utf8(s.osVersion);
    o["appVersion"] = utf8(s.appVersion);
    o["uptimeSeconds"] = s.uptimeSeconds;
    o["cpuPercent"] = s.cpuPercent;
    o["memoryUsedBytes"] = std::uint64_t{s.memoryUsedBytes};
    o["memoryTotalBytes"] = std::uint64_t{s.memoryTotalBytes};
    o["memoryPressureLevel"] = s.memoryPressureLevel;
    o["swapUsedBytes"] = std::uint64_t{s.swapUsedBytes};
    o["diskUsedBytes"] = std::uint64_t{s.diskUsedBytes};
    o["diskTotalBytes"] = std::uint64_t{s.diskTotalBytes};
    // Absent optionals leave out their key altogether rather than writing null; the decoder
    // accepts either.
    if (s.diskAvailableBytes) o["diskAvailableBytes"] = std::uint64_t{*s.diskAvailableBytes};
    o["networkInBytesPerSecond"] = s.networkInBytesPerSecond;
    o["networkOutBytesPerSecond"] = s.networkOutBytesPerSecond;
    if (s.cpuTemperatureCelsius) o["cpuTemperatureCelsius"] = *s.cpuTemperatureCelsius;
    if (s.fanRPM) o["fanRPM"] = *s.fanRPM;
    if (s.batteryPercent) o["batteryPercent"] = *s.batteryPercent;
    if (s.isCharging) o["isCharging"] = *s.isCharging;
    o["processCount"] = s.processCount;
    o["capturedAt"] = utf8(capturedAt);
    try {
        // Compact, and control characters in strings escaped, so the record is always one line.
        return QByteArray::fromStdString(o.dump());
    } catch (const json::exception&) {
        return std::nullopt; // text that is not UTF-8 (a lone surrogate)
    }
}

std::optional<FleetSnapshot> decodeFleetSnapshot(QByteArrayView bytes) {
    json document;
    try {
        // The whole input must be a single JSON value: anything but white space after it throws.
        document = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception&) {
        return std::nullopt; // not JSON, or a number beyond a double's range
    }
    if (!document.is_object()) return std::nullopt;

    Reader r{document};
    FleetSnapshot s;
    // Any whole number in the signed 64-bit range is accepted; the value is stored without being
    // compared. Keys not read below are ignored, so a record with additional fields still decodes.
    s.version = r.int64("version");
    s.machineID = r.string("machineID");
    s.name = r.string("name");
    s.model = r.string("model");
    s.osVersion = r.string("osVersion");
    s.appVersion = r.string("appVersion");
    s.uptimeSeconds = r.number("uptimeSeconds");
    s.cpuPercent = r.number("cpuPercent");
    s.memoryUsedBytes = r.uint64("memoryUsedBytes");
    s.memoryTotalBytes = r.uint64("memoryTotalBytes");
    s.memoryPressureLevel = r.int64("memoryPressureLevel");
    s.swapUsedBytes = r.uint64("swapUsedBytes");
    s.diskUsedBytes = r.uint64("diskUsedBytes");
    s.diskTotalBytes = r.uint64("diskTotalBytes");
    s.networkInBytesPerSecond = r.number("networkInBytesPerSecond");
    s.networkOutBytesPerSecond = r.number("networkOutBytesPerSecond");
    // Optional fields go through maybe(), so a record without them still decodes. Moving one to a
    // required read would refuse every sender that leaves it out.
    s.diskAvailableBytes = r.maybe<quint64>("diskAvailableBytes", Reader::asUInt64);
    s.cpuTemperatureCelsius = r.maybe<double>("cpuTemperatureCelsius", Reader::asDouble);
    s.fanRPM = r.maybe<qint64>("fanRPM", Reader::asInt64);
    s.batteryPercent = r.maybe<qint64>("batteryPercent", Reader::asInt64);
    s.isCharging = r.maybe<bool>("isCharging", [](const json& v) -> std::optional<bool> {
        if (!v.is_boolean()) return std::nullopt;
        return v.get<bool>();
    });
    s.processCount = r.int64("processCount");
    const QString date = r.string("capturedAt");
    // Has to come after the last read through the reader and before the date is used, since a
    // failed read leaves that string empty.
    if (r.failed) return std::nullopt;
    // The form the encoder writes has whole seconds; a fraction is refused rather than read.
    if (date.contains(u'.')) return std::nullopt;
    const auto captured = core::parseIso8601(date);
    if (!captured) return std::nullopt;
    s.capturedAt = *captured;
    return s;
}

} // namespace kestrova::fleet
