#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrova::core {

// Written at launch and removed at a clean quit; finding one at the next launch means the run before did
// not end cleanly. Stored as compact JSON {"pid":…, "started":"…Z", "version":"…"}, all keys required.
struct SessionMarker {
    std::int32_t pid = 0;
    QDateTime started; // UTC, whole seconds
    QString version;

    bool operator==(const SessionMarker& other) const {
        return pid == other.pid && started == other.started && version == other.version;
    }

    QByteArray encode() const;
    // Absent on anything but an object with the three keys of the right types and an ISO-8601 UTC date.
    static std::optional<SessionMarker> decode(const QByteArray& json);
};

// The previous-session verdict: `endedUnexpectedly` carries the previous run's marker.
struct SessionVerdict {
    enum class Kind { normal, endedUnexpectedly };
    Kind kind = Kind::normal;
    std::optional<SessionMarker> marker; // set exactly for endedUnexpectedly

    static SessionVerdict normal() { return {}; }
    static SessionVerdict endedUnexpectedly(SessionMarker m) {
        return {Kind::endedUnexpectedly, std::move(m)};
    }

    bool operator==(const SessionVerdict& other) const = default;
};

} // namespace kestrova::core
