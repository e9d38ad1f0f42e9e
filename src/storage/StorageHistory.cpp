/*
 * Converts the snapshot history to JSON bytes and back. Encoding writes each snapshot as an object
 * with its date, volume figures and sizes by path. Decoding checks types before it reads a value,
 * and one faulty snapshot rejects the whole list, so a caller gets either the full history or
 * nothing.
 */
#include "storage/StorageHistory.h"

#include "core/Iso8601.h"
#include "core/StateFileRead.h"

#include <nlohmann/json.hpp>

namespace kestrova::storage {
namespace {

using json = nlohmann::json;

// Absent and wrongly typed look the same to the caller, which decides whether that is an error.
std::optional<std::uint64_t> unsignedMember(const json& object, const char* key) {
    const auto it = object.find(key);
    // A negative integer parses as signed, a fraction as a float: neither is a byte count.
    if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
}

std::optional<StorageSnapshot> decodeSnapshot(const json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto takenAt = element.find("takenAt");
    const auto volume = element.find("volume");
    const auto sizes = element.find("sizes");
    if (takenAt == element.end() || !takenAt->is_string() || volume == element.end() ||
        !volume->is_object() || sizes == element.end() || !sizes->is_object())
        return std::nullopt;
    StorageSnapshot s;
    const auto date = core::parseIso8601(QString::fromStdString(takenAt->get<std::string>()));
    if (!date) return std::nullopt;
    s.takenAt = *date;
    const auto total = unsignedMember(*volume, "totalBytes");
    const auto available = unsignedMember(*volume, "availableBytes");
    const auto important = unsignedMember(*volume, "importantAvailableBytes");
    const auto count = volume->find("localSnapshotCount");
    if (!total || !available || !important || count == volume->end() || !count->is_number_integer())
        return std::nullopt;
    // The count is kept signed, so an unsigned value above 9223372036854775807 would not survive
    // the conversion below. Negative counts pass.
    if (count->is_number_unsigned() && count->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return std::nullopt;
    // usedBytes goes in unchecked: it is optional, so a missing or unusable value leaves it empty
    // without rejecting the snapshot.
    s.volume = {*total, *available, *important, count->get<std::int64_t>(), unsignedMember(*volume, "usedBytes")};
    for (auto it = sizes->begin(); it != sizes->end(); ++it) {
        if (!it->is_number_unsigned()) return std::nullopt;
        s.sizes.insert(QString::fromStdString(it.key()), it->get<std::uint64_t>());
    }
    return s;
}

} // namespace

QByteArray encodeStorageHistory(const QList<StorageSnapshot>& snapshots) {
    json array = json::array();
    for (const StorageSnapshot& s : snapshots) {
        json sizes = json::object();
        for (auto it = s.sizes.cbegin(); it != s.sizes.cend(); ++it)
            sizes[it.key().toStdString()] = it.value();
        json volume{{"totalBytes", s.volume.totalBytes},
                    {"availableBytes", s.volume.availableBytes},
                    {"importantAvailableBytes", s.volume.importantAvailableBytes},
                    {"localSnapshotCount", s.volume.localSnapshotCount}};
        // Left out when unknown, which decodes to empty again; writing 0 would turn “unknown” into
        // a measurement.
        if (s.volume.usedBytes) volume["usedBytes"] = *s.volume.usedBytes;
        // Each inner pair starts with a string, which is why the library builds an object here and
        // not a nested array.
        array.push_back({{"takenAt", core::formatIso8601(s.takenAt).toStdString()},
                         {"volume", std::move(volume)},
                         {"sizes", std::move(sizes)}});
    }
    // A path that is not valid UTF-8 cannot be a JSON key; it is written with replacement characters.
    return QByteArray::fromStdString(array.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::optional<QList<StorageSnapshot>> decodeStorageHistory(const QByteArray& data) {
    // Unparsable data becomes a JSON null, which fails the array test below, so both failures
    // share one exit. An empty array is valid and gives an empty history.
    const json parsed = core::parseStateJson(data).value_or(json());
    if (!parsed.is_array()) return std::nullopt;
    QList<StorageSnapshot> snapshots;
    snapshots.reserve(static_cast<qsizetype>(parsed.size()));
    for (const json& element : parsed) {
        auto s = decodeSnapshot(element);
        if (!s) return std::nullopt;
        snapshots.append(std::move(*s));
    }
    return snapshots;
}

} // namespace kestrova::storage
