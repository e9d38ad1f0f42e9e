#pragma once

#include "fleet/FleetMonitor.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace kestrova::fleet {

// The Fleet section's texts and the member cards' contents, built here so tests read them as they show.

// "Listening on port N · last served … · 3 rejected", "Not broadcasting" or "Set a token to enable
// broadcasting"; the field's text decides between the last two.
QString broadcastStatusText(bool broadcasting, int port, const QDateTime& lastServedAt, int rejected,
                            const QString& fieldText);
// Shown while no member is listed.
QString discoveryStatusText(bool browsing, const QString& fieldText);
// Whole hours, days from 24 h: "0h", "23h", "1d 0h"; a value with no finite hour count reads "—".
QString uptimeText(double seconds);
// The memory bar's tint by pressure level: "blue" below 2, "yellow" at 2 and 3, "red" from 4.
QString memoryTint(qint64 pressureLevel);
// used / total clamped to 0…1; 0 when total is 0.
double usedFraction(quint64 used, quint64 total);
// A peer's text as it will be shown: at most `displayLimit` characters, the rest cut with an ellipsis.
QString peerText(const QString& text);
constexpr int displayLimit = 64;

// One card: name, subtitle, state ("live", "stale", "discovered"), stateLabel, laptop (bool),
// reporting (bool), bars [{title, value, fraction, tint}], rates [{text, symbol}], summary, services.
QVariantMap memberCard(const FleetMember& member);

} // namespace kestrova::fleet
