/*
 * Converts the progression record to and from its JSON file. Encoding writes the keys in a fixed
 * order so that equal records give equal text. Decoding takes each key through a small typed
 * reader: the reader returns nothing when the value does not fit, and take then keeps the field's
 * default and raises a damage flag shared by the whole document. The key names appear once for
 * reading and once for writing, and the two must stay in step. Nothing here locks or caches; a
 * caller passes in a whole profile and gets a whole one back.
 */
#include "progression/RigProfile.h"
#include "core/StateFileRead.h"
#include "core/StateFiles.h"

#include "core/Iso8601.h"
#include "core/StateFileWrite.h"
#include "platform/AppPaths.h"
#include "platform/Port.h"
#include "progression/RigLevel.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace kestrova::progression {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

std::string utf8(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The file's dates are whole seconds; the shared parser also takes fractions, which this format does
// not (such a date empties its map, as a foreign value would).
std::optional<QDateTime> readDate(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const QString text = qs(v.get<std::string>());
    if (text.contains(QLatin1Char('.'))) return std::nullopt;
    return core::parseIso8601(text);
}

// The JSON library keeps non-negative integers as unsigned and negative ones as signed, so both
// forms have to be accepted for one signed counter.
std::optional<qint64> readSigned(const json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // A count above the signed maximum is refused, since casting it would turn it negative.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 300.0 is 300; a fraction or a value outside the range is not a count.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

std::optional<quint64> readUnsigned(const json& v) {
    // Unsigned is tested first because is_number_integer is true for unsigned values as well; what
    // reaches the next branch is stored signed, and a negative such as −5 is refused.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < 0) return std::nullopt;
        return static_cast<quint64>(i);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 2^64 itself is excluded: it is the first double past the unsigned range, and casting it
        // would be undefined.
        if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d >= 18446744073709551616.0) return std::nullopt;
        return static_cast<quint64>(d);
    }
    return std::nullopt;
}

std::optional<QSet<QString>> readSet(const json& v) {
    if (!v.is_array()) return std::nullopt;
    QSet<QString> out;
    for (const json& e : v) {
        // One element that is not a string rejects the whole array, while repeated strings simply
        // merge in the set.
        if (!e.is_string()) return std::nullopt;
        out.insert(qs(e.get<std::string>()));
    }
    return out;
}

std::optional<QMap<QString, QDateTime>> readDates(const json& v) {
    if (!v.is_object()) return std::nullopt;
    QMap<QString, QDateTime> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const auto date = readDate(it.value());
        // Returning here drops the dates already read, so a caller never receives part of a map
        // without knowing it.
        if (!date) return std::nullopt;
        out.insert(qs(it.key()), *date);
    }
    return out;
}

// Reads `key` of `object` with `read` into `field` when it is there and readable; a value that is there
// but cannot be read marks the record as damaged.
template <class T, class Read>
void take(const json& object, const char* key, T& field, Read read, bool& damaged) {
    const auto it = object.find(key);
    // An explicit null counts as absent: the field keeps its default and the record is not marked
    // as damaged.
    if (it == object.end() || it->is_null()) return;
    // The flag is raised and never lowered here, so one flag can be passed through a long row of
    // calls.
    if (auto value = read(*it)) field = std::move(*value);
    else damaged = true;
}

// Readers for optional fields: an unreadable value leaves the field absent (its default).
std::optional<std::optional<double>> readDouble(const json& v) {
    // The outer optional tells take whether the value was readable; the inner one is the field's
    // own type, so it can be assigned as it is.
    if (!v.is_number()) return std::nullopt;
    return std::optional<double>(v.get<double>());
}

std::optional<std::optional<QDateTime>> readOptionalDate(const json& v) {
    auto date = readDate(v);
    if (!date) return std::nullopt;
    return std::optional<QDateTime>(std::move(*date));
}

RigStats decodeStats(const json& s, bool& bad) {
    RigStats st;
    // Returns default counters and flags damage when "stats" is there but is no object, so the XP
    // and unlocks beside it survive.
    if (!s.is_object()) {
        bad = true;
        return st;
    }
    // Each key must match the one in statsJson. A key renamed on one side only would read as
    // missing, and its counter would silently start again at the default.
    take(s, "bytesReclaimed", st.bytesReclaimed, readUnsigned, bad);
    take(s, "itemsReclaimed", st.itemsReclaimed, readSigned, bad);
    take(s, "benchmarkRuns", st.benchmarkRuns, readSigned, bad);
    take(s, "bestComposite", st.bestComposite, readDouble, bad);
    take(s, "sectionsVisited", st.sectionsVisited, readSet, bad);
    take(s, "dayStreak", st.dayStreak, readSigned, bad);
    take(s, "bestDayStreak", st.bestDayStreak, readSigned, bad);
    take(s, "daysActive", st.daysActive, readSigned, bad);
    take(s, "alertsActioned", st.alertsActioned, readSigned, bad);
    take(s, "storageSnapshots", st.storageSnapshots, readSigned, bad);
    take(s, "appsUninstalled", st.appsUninstalled, readSigned, bad);
    take(s, "memoryFreed", st.memoryFreed, readUnsigned, bad);
    take(s, "bestMemoryFreed", st.bestMemoryFreed, readUnsigned, bad);
    take(s, "scanTypesCompleted", st.scanTypesCompleted, readSet, bad);
    take(s, "scansPaidOn", st.scansPaidOn, readDates, bad);
    take(s, "slowerRunsSinceBest", st.slowerRunsSinceBest, readSigned, bad);
    take(s, "comebacks", st.comebacks, readSigned, bad);
    take(s, "boardsCleared", st.boardsCleared, readSigned, bad);
    take(s, "lastReclaimDay", st.lastReclaimDay, readOptionalDate, bad);
    take(s, "lastBenchmarkDay", st.lastBenchmarkDay, readOptionalDate, bad);
    return st;
}

ordered setJson(const QSet<QString>& set) {
    QStringList sorted(set.cbegin(), set.cend());
    sorted.sort(); // any order reads back the same; a stable one keeps diffs of the file small
    ordered out = ordered::array();
    for (const QString& s : sorted) out.push_back(utf8(s));
    return out;
}

ordered datesJson(const QMap<QString, QDateTime>& map) {
    ordered out = ordered::object();
    // The map iterates in key order and the ordered JSON type keeps insertion order, so the same
    // dates give the same text each time.
    for (auto it = map.cbegin(); it != map.cend(); ++it) out[utf8(it.key())] = utf8(core::formatIso8601(it.value()));
    return out;
}

ordered statsJson(const RigStats& st) {
    ordered s = ordered::object();
    s["bytesReclaimed"] = st.bytesReclaimed;
    s["itemsReclaimed"] = st.itemsReclaimed;
    s["benchmarkRuns"] = st.benchmarkRuns;
    // JSON has no infinity or NaN, so such a score is left out and reads back as no score.
    if (st.bestComposite && std::isfinite(*st.bestComposite)) s["bestComposite"] = *st.bestComposite;
    s["sectionsVisited"] = setJson(st.sectionsVisited);
    s["dayStreak"] = st.dayStreak;
    s["bestDayStreak"] = st.bestDayStreak;
    s["daysActive"] = st.daysActive;
    s["alertsActioned"] = st.alertsActioned;
    s["storageSnapshots"] = st.storageSnapshots;
    s["appsUninstalled"] = st.appsUninstalled;
    s["memoryFreed"] = st.memoryFreed;
    s["bestMemoryFreed"] = st.bestMemoryFreed;
    s["scanTypesCompleted"] = setJson(st.scanTypesCompleted);
    s["scansPaidOn"] = datesJson(st.scansPaidOn);
    s["slowerRunsSinceBest"] = st.slowerRunsSinceBest;
    s["comebacks"] = st.comebacks;
    s["boardsCleared"] = st.boardsCleared;
    // An absent day is left out instead of being written as null; both read back as absent.
    if (st.lastReclaimDay) s["lastReclaimDay"] = utf8(core::formatIso8601(*st.lastReclaimDay));
    if (st.lastBenchmarkDay) s["lastBenchmarkDay"] = utf8(core::formatIso8601(*st.lastBenchmarkDay));
    return s;
}

} // namespace

// The level is worked out from xp on each call and is not stored, so the two cannot disagree.
qint64 RigProfile::level() const { return RigLevel::progress(xp).level; }

QString RigProfile::defaultURL() {
    return core::stateFilePath(core::StateFile::rigProfile);
}

QByteArray RigProfile::encode() const {
    ordered out = ordered::object();
    out["xp"] = xp;
    out["stats"] = statsJson(stats);
    out["unlocked"] = datesJson(unlocked);
    if (firstSeen) out["firstSeen"] = utf8(core::formatIso8601(*firstSeen));
    if (lastSeenDay) out["lastSeenDay"] = utf8(core::formatIso8601(*lastSeenDay));
    const std::string text = out.dump(2) + "\n";
    // The byte array takes a deep copy, which is needed because the string ends with this
    // function.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<RigProfile> RigProfile::decode(const QByteArray& bytes, bool* damaged) {
    bool bad = false;
    // Bytes that cannot be parsed become a null document, which the next check rejects together
    // with arrays and plain values.
    const json doc = core::parseStateJson(bytes, nullptr, &bad).value_or(json());
    if (!doc.is_object()) return std::nullopt;
    RigProfile p;
    take(doc, "xp", p.xp, readSigned, bad);
    // Stats bypass take because decodeStats reports damage key by key: a bad "dayStreak" resets
    // that streak, and the other counters are kept.
    if (const auto it = doc.find("stats"); it != doc.end() && !it->is_null()) p.stats = decodeStats(*it, bad);
    take(doc, "unlocked", p.unlocked, readDates, bad);
    take(doc, "firstSeen", p.firstSeen, readOptionalDate, bad);
    take(doc, "lastSeenDay", p.lastSeenDay, readOptionalDate, bad);
    // The flag is written only on this path. When nothing is returned the caller's variable keeps
    // its old value, so the result has to be tested first.
    if (damaged) *damaged = bad;
    return p;
}

bool RigProfile::write(const RigProfile& profile, const QString& path) {
    // A relative path would depend on the process's working directory, so it is refused before
    // anything is encoded.
    if (path.isEmpty() || QDir::isRelativePath(path)) return false;
    // The write call yields something that tests true on failure, hence the negation.
    return !core::writeStateFile(path, profile.encode());
}

} // namespace kestrova::progression
