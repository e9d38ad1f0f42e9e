/*
 * Builds the strings and card maps that the fleet views show. The status functions choose a
 * sentence from a few flags, while memberCard() turns one member into a map of texts, bars and
 * rates with the help of the small functions above it. A peer's figures are treated as arbitrary
 * input: texts are shortened, fractions clamped and unusable numbers replaced before they reach
 * the card. No function here keeps state, so the result depends on the arguments and on what the
 * shared formatters return.
 */
#include "fleet/FleetTexts.h"

#include "core/Formatters.h"
#include "core/VolumeUse.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::fleet {

QString broadcastStatusText(bool broadcasting, int port, const QDateTime& lastServedAt, int rejected,
                            const QString& fieldText) {
    if (broadcasting) {
        // Only the port part is certain to be there. The served part needs a valid time and the
        // rejected part a count above 0, so a server that nobody has asked yet shows just
        // "Listening on port N".
        QStringList parts{QStringLiteral("Listening on port ") + QString::number(port)};
        if (lastServedAt.isValid())
            parts.append(QStringLiteral("last served ") + core::formatRelativeTime(lastServedAt));
        if (rejected > 0) parts.append(QString::number(rejected) + QStringLiteral(" rejected"));
        return parts.join(QStringLiteral(" · "));
    }
    if (!fieldText.isEmpty()) return QStringLiteral("Not broadcasting");
    return QStringLiteral("Set a token to enable broadcasting");
}

QString discoveryStatusText(bool browsing, const QString& fieldText) {
    if (browsing) return QStringLiteral("Looking for other computers…");
    if (fieldText.isEmpty()) return QStringLiteral("Discovery is off until you set a pairing token.");
    return QStringLiteral("Discovery is not running.");
}

QString uptimeText(double seconds) {
    // The seconds are cut to whole hours before the days are split off: 90000 s is 25 h and reads
    // "1d 1h", while 3599 s reads "0h".
    const double hoursExact = std::trunc(seconds / 3600.0);
    // The bounds lie just inside the signed 64-bit range, so the cast below is always defined. NaN
    // and infinity are caught by the first test.
    if (!std::isfinite(hoursExact) || hoursExact >= 9.2e18 || hoursExact <= -9.2e18) return QStringLiteral("—");
    const qint64 hours = static_cast<qint64>(hoursExact);
    if (hours > 23) return QString::number(hours / 24) + QStringLiteral("d ") + QString::number(hours % 24) + 'h';
    return QString::number(hours) + 'h';
}

QString memoryTint(qint64 level) {
    if (level >= 4) return QStringLiteral("red");
    if (level >= 2) return QStringLiteral("yellow");
    return QStringLiteral("blue");
}

double usedFraction(quint64 used, quint64 total) {
    // Without this, 0 / 0 would give NaN, which the clamp below would pass on to the bar.
    if (total == 0) return 0;
    return std::clamp(static_cast<double>(used) / static_cast<double>(total), 0.0, 1.0);
}

QString peerText(const QString& text) {
    if (text.size() <= displayLimit) return text;
    // One place is given up for the ellipsis, so the result is exactly displayLimit UTF-16 units
    // long: a text of 65 becomes its first 63 or so units only if the limit changes; with 64 it
    // keeps 63 and adds the mark.
    return text.left(displayLimit - 1) + QChar(0x2026);
}

namespace {

// The byte formatter takes the stored value; peers may send any 64-bit count.
QString bytes(quint64 value) {
    // The cap is the largest signed 64-bit value, so a count of 2^64 - 1 is formatted as 2^63 - 1.
    return core::formatBytes(std::min<quint64>(value, static_cast<quint64>(std::numeric_limits<qint64>::max())));
}

QVariantMap bar(const QString& title, const QString& value, double fraction, const QString& tint) {
    return {{"title", title}, {"value", value}, {"fraction", fraction}, {"tint", tint}};
}

} // namespace

// Identity, state and services are filled in for every member; bars, rates and summary exist only
// when the member has a snapshot. A reader of the map should look at "reporting" before it relies
// on those three keys.
QVariantMap memberCard(const FleetMember& member) {
    QVariantMap card;
    card["id"] = member.machineID;
    card["name"] = peerText(member.name);
    switch (member.reachability) {
    case FleetMember::Reachability::live:
        card["state"] = QStringLiteral("live");
        card["stateLabel"] = QStringLiteral("Live");
        break;
    case FleetMember::Reachability::stale:
        card["state"] = QStringLiteral("stale");
        card["stateLabel"] = QStringLiteral("Stale");
        break;
    case FleetMember::Reachability::discovered:
        card["state"] = QStringLiteral("discovered");
        card["stateLabel"] = QStringLiteral("Discovered");
        break;
    }
    const std::optional<FleetSnapshot>& s = member.snapshot;
    card["laptop"] = s && s->batteryPercent.has_value();
    card["reporting"] = s.has_value();
    QStringList services;
    for (const QString& label : member.services) services.append(peerText(label));
    card["services"] = services.join(QStringLiteral(" · "));
    // A member without a snapshot has no model or system to name, so its subtitle tells when it
    // was last seen and the card ends here.
    if (!s) {
        card["subtitle"] = QStringLiteral("seen ") + core::formatRelativeTime(member.lastSeen);
        return card;
    }
    card["subtitle"] = peerText(s->model) + QStringLiteral(" · ") + peerText(s->osVersion);
    // NaN would survive the clamp of the bar's fraction and show up in the text, so it counts as
    // 0. The text itself is not clamped: 250 reads "250.0%" beside a full bar.
    const double cpu = std::isfinite(s->cpuPercent) ? s->cpuPercent : 0;
    // The disk bar uses the available figure only when the peer sent one and the total is not 0;
    // otherwise it is drawn from used / total like the memory bar.
    card["bars"] = QVariantList{
        bar(QStringLiteral("CPU"), QString::asprintf("%.1f%%", cpu), std::clamp(cpu / 100.0, 0.0, 1.0),
            QStringLiteral("orange")),
        bar(QStringLiteral("Memory"), bytes(s->memoryUsedBytes) + QStringLiteral(" / ") + bytes(s->memoryTotalBytes),
            usedFraction(s->memoryUsedBytes, s->memoryTotalBytes), memoryTint(s->memoryPressureLevel)),
        bar(QStringLiteral("Disk"), bytes(s->diskUsedBytes) + QStringLiteral(" / ") + bytes(s->diskTotalBytes),
            s->diskAvailableBytes && s->diskTotalBytes
                ? std::clamp(core::volumeUsedFraction(s->diskUsedBytes, *s->diskAvailableBytes), 0.0, 1.0)
                : usedFraction(s->diskUsedBytes, s->diskTotalBytes),
            QStringLiteral("teal")),
    };
    QVariantList rates{
        QVariantMap{{"text", core::formatByteRate(s->networkInBytesPerSecond)}, {"symbol", "arrow.down"}},
        QVariantMap{{"text", core::formatByteRate(s->networkOutBytesPerSecond)}, {"symbol", "arrow.up"}},
    };
    // A peer's temperature outside what a CPU can read, or a battery outside 0–100 %, is a broken or
    // hostile sender: its figure is not passed on as if it were measured.
    if (const auto celsius = s->cpuTemperatureCelsius) {
        // NaN fails both comparisons and so gets the dash too. The entry stays in the list either
        // way, which shows that the peer did send a temperature.
        const bool physical = *celsius >= -100 && *celsius <= 200;
        rates.append(QVariantMap{{"text", physical ? core::formatTemperature(*celsius, QStringLiteral("C"))
                                                   : QStringLiteral("\u2014")},
                                 {"symbol", "thermometer"}});
    }
    // A percentage of 130 shows as 100%. A peer that leaves out the charging flag gets the plain
    // battery symbol.
    if (s->batteryPercent)
        rates.append(QVariantMap{{"text", QString::number(std::clamp<qint64>(*s->batteryPercent, 0, 100)) + '%'},
                                 {"symbol", s->isCharging.value_or(false) ? "battery.100percent.bolt"
                                                                          : "battery.50percent"}});
    card["rates"] = rates;
    card["summary"] = QString::number(s->processCount) + QStringLiteral(" processes · up ") +
                      uptimeText(s->uptimeSeconds) + QStringLiteral(" · ") +
                      core::formatRelativeTime(s->capturedAt);
    return card;
}

} // namespace kestrova::fleet
