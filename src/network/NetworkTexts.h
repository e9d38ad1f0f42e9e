/*
 * Offers free functions that take samples and return new values, so a caller need not keep its
 * samples alive afterwards. In a list pane a filter narrows the samples, a row or card builder
 * converts each one left, and the empty-text functions cover a filter that leaves none. The
 * Processes pane has one more step: peak has to run over the filtered list before processRow,
 * which divides by it.
 */
#pragma once

// The Network section's derivations, shared by the models its views bind to. Every text, tint and list
// the views show is computed here; the views only draw, resolving each tint through the theme.

#include "core/NetworkProcess.h"
#include "core/Tint.h"
#include "network/NetworkConnection.h"
#include "network/NetworkInterfaceSample.h"
#include "network/PacketTotals.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <utility>

namespace kestrova::network {

namespace view {

// The values of a series, for a view's sparkline.
QVariantList variants(const QList<double>& values);

// Interfaces pane.
bool isIdle(const NetworkInterfaceSample& s);
QList<NetworkInterfaceSample> visibleInterfaces(const QList<NetworkInterfaceSample>& all, bool showIdle);
// Takes the list sizes before and after visibleInterfaces, which must have been called with the
// same showIdle.
bool showsIdleSwitch(qsizetype all, qsizetype visible, bool showIdle);
QString idleSwitchText(qsizetype hidden, bool showIdle);
core::Tint kindTint(InterfaceKind kind);
QString cardTitle(const NetworkInterfaceSample& s);
// Text and tint both derive from fraction, which stays between 0 and 1. An unknown link speed
// yields no LinkUse at all, so a fraction of 0 is a real reading.
struct LinkUse {
    double fraction = 0;
    QString text; // "72.0% of 1.0 Gb/s"
    core::Tint tint = core::Tint::secondary;
};
std::optional<LinkUse> linkUse(const NetworkInterfaceSample& s);
bool isExcludedKind(InterfaceKind kind);
QString averagePacketText(double bytesPerSecond, double packetsPerSecond);
QString lifetimeLine(quint64 packets, quint64 bytes, double bytesPerSecond, double packetsPerSecond);
QVariantMap interfaceCard(const NetworkInterfaceSample& s);
QString footnoteCounting();
std::optional<QString> footnoteExcluded(const QStringList& excluded);
QString footnoteSockets();

// Connections pane.
enum class ConnectionFilter { active, all, listening, trouble };
ConnectionFilter filterFrom(const QString& raw);
QString filterLabel(ConnectionFilter f);
QString protocolLabel(const NetworkConnection& c);
bool matchesSearch(const NetworkConnection& c, const QString& search);
// Reads troubled only for the trouble filter and all for the other three, then applies the search
// to either.
QList<NetworkConnection> visibleConnections(const QList<NetworkConnection>& all,
                                            const QList<NetworkConnection>& troubled,
                                            const QString& filterRaw, const QString& search);
QString connectionSymbol(const NetworkConnection& c);
core::Tint stateTint(TCPState state);
core::Tint roundTripTint(std::optional<double> millis);
// "re-tx 8.0%" and its tint; absent when the share is 0.
std::optional<std::pair<QString, core::Tint>> retransmitLine(double share);
QString connectionTooltip(const NetworkConnection& c);
QString connectionsEmptyHeadline(const QString& filterRaw, const QString& search);
QString connectionsEmptyMessage(const QString& filterRaw, const QString& search);
QVariantMap connectionRow(const NetworkConnection& c);
QVariantMap troubleRow(const NetworkConnection& c);
QList<NetworkConnection> troubleList(const QList<NetworkConnection>& troubled); // the first five

// Overview pane.
std::optional<double> averageInboundPacketSize(const PacketTotals& t);
QString averagePacketValue(const PacketTotals& t);
QString averagePacketDetail(const PacketTotals& t);
QVariantList overviewTiles(const PacketTotals& t, int established, int listening, qsizetype tracked,
                           const QList<double>& packetsInHistory, const QList<double>& packetsOutHistory);

// Processes pane.
QList<core::NetworkProcess> visibleProcesses(const QList<core::NetworkProcess>& all, bool hideIdle,
                                             const QString& search);
// The result is at least 1, even for an empty list.
double peak(const QList<core::NetworkProcess>& visible);
std::optional<double> processRetransmitShare(const core::NetworkProcess& p);
QString processTooltip(const core::NetworkProcess& p);
QString processesEmptyHeadline(const QString& search);
QString processesEmptyMessage(const QString& search);
QString processesEmptySymbol(const QString& search);
// Pass the same peak for all rows of one list, or their bars cannot be compared.
QVariantMap processRow(const core::NetworkProcess& p, double peak, const QUrl& icon);

} // namespace view

} // namespace kestrova::network
