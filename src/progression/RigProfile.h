#pragma once

#include "progression/RigStats.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

namespace kestrova::progression {

// The progression record of this user: XP, the counters, the unlocked achievements with their unlock
// instants, and the launch days. Kept in "rig-profile.json" in the program's data folder.
struct RigProfile {
    qint64 xp = 0;
    RigStats stats;
    QMap<QString, QDateTime> unlocked; // achievement id → unlock instant
    std::optional<QDateTime> firstSeen;
    std::optional<QDateTime> lastSeenDay;

    // The level reached by xp.
    qint64 level() const;

    // $XDG_DATA_HOME/Kestrova/rig-profile.json; empty when the system names no data folder.
    static QString defaultURL();

    // Pretty-printed JSON: dates in UTC with whole seconds and "Z", 64-bit counters exact, absent
    // optionals left out.
    QByteArray encode() const;
    // Forgiving per key: a missing or unreadable key takes its default and the rest is still used; one
    // bad element empties its whole set or map, and a number beyond any double (1e400) costs its own key
    // only. `damaged` says whether any key that was there could not be read. Nothing only when the bytes
    // are not a JSON object.
    static std::optional<RigProfile> decode(const QByteArray& bytes, bool* damaged = nullptr);
    // Encodes and writes atomically (a temporary file in the same folder replaces the target), creating
    // the folder. False, with any old file untouched, on failure or when the path is empty or relative.
    // Any thread.
    static bool write(const RigProfile& profile, const QString& path);

    friend bool operator==(const RigProfile&, const RigProfile&) = default;
};

} // namespace kestrova::progression
