/*
 * Exposes the two monitors to QML as properties whose bindings are read again when a notify signal
 * fires. Each pane model points to its monitor without owning it, keeps the connection handles
 * that tie it to that monitor, and draws its texts from the view functions. What the user types is
 * kept as a member, whereas the filter and idle choices have no member and go by a settings key.
 * NetworkMetrics stands apart: it needs no monitor and maps a density to sizes.
 */
#pragma once

// The Network section's derivations and the small models its views bind to. Every text, tint and list
// the views show is computed here; the views only draw, resolving each tint through the theme.

#include "network/NetworkConnection.h"
#include "network/NetworkInterfaceSample.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "network/PacketTotals.h"
#include "core/NetworkProcess.h"
#include "core/Tint.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <optional>

namespace kestrova::network {


namespace view {

// Interfaces pane.
bool isIdle(const NetworkInterfaceSample& s);
QList<NetworkInterfaceSample> visibleInterfaces(const QList<NetworkInterfaceSample>& all, bool showIdle);
// Stays true while idle interfaces are shown, so that the switch can be turned off again.
bool showsIdleSwitch(qsizetype all, qsizetype visible, bool showIdle);
QString idleSwitchText(qsizetype hidden, bool showIdle);
core::Tint kindTint(InterfaceKind kind);
QString cardTitle(const NetworkInterfaceSample& s);
// Bundles the bar length, caption and colour taken from one reading, so they cannot disagree. 720
// Mb/s on a 1 Gb/s link gives 0.72 and yellow.
struct LinkUse {
    double fraction = 0;
    QString text; // "72.0% of 1.0 Gb/s"
    core::Tint tint = core::Tint::secondary;
};
std::optional<LinkUse> linkUse(const NetworkInterfaceSample& s);
bool isExcludedKind(InterfaceKind kind);
QString averagePacketText(double bytesPerSecond, double packetsPerSecond);
// Mind the argument order: packets come before bytes in the totals, but bytes come before packets
// in the rates. Each pair shares a type, so swapped arguments compile without complaint.
QString lifetimeLine(quint64 packets, quint64 bytes, double bytesPerSecond, double packetsPerSecond);
QVariantMap interfaceCard(const NetworkInterfaceSample& s);
QString footnoteCounting();
std::optional<QString> footnoteExcluded(const QStringList& excluded);
QString footnoteSockets();

// Connections pane.
enum class ConnectionFilter { active, all, listening, trouble };
// A name it does not know selects active, so a caller gets a usable filter from whatever text was
// stored.
ConnectionFilter filterFrom(const QString& raw);
QString filterLabel(ConnectionFilter f);
QString protocolLabel(const NetworkConnection& c);
bool matchesSearch(const NetworkConnection& c, const QString& search);
// Both lists are needed because the trouble filter does not search all for its rows; it shows
// troubled as the caller supplies it.
QList<NetworkConnection> visibleConnections(const QList<NetworkConnection>& all,
                                            const QList<NetworkConnection>& troubled, const QString& filterRaw,
                                            const QString& search);
QString connectionSymbol(const NetworkConnection& c);
core::Tint stateTint(TCPState state);
// An empty optional means the round trip was not measured and gives the neutral tint.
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
double peak(const QList<core::NetworkProcess>& visible);
// Absent when the process has sent nothing, which is different from a share of 0.
std::optional<double> processRetransmitShare(const core::NetworkProcess& p);
QString processTooltip(const core::NetworkProcess& p);
QString processesEmptyHeadline(const QString& search);
QString processesEmptyMessage(const QString& search);
QString processesEmptySymbol(const QString& search);
// Use the result of peak over the visible list as the divisor; it is never below 1.
QVariantMap processRow(const core::NetworkProcess& p, double peak, const QUrl& icon);

} // namespace view

// The section's density-dependent sizes (compact, cozy, comfortable), for the density of the window.
class NetworkMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int density READ density WRITE setDensity NOTIFY changed)
    Q_PROPERTY(int headerSpacing READ headerSpacing NOTIFY changed)
    Q_PROPERTY(int headerInsetH READ headerInsetH NOTIFY changed)
    Q_PROPERTY(int headerInsetV READ headerInsetV NOTIFY changed)
    Q_PROPERTY(int blockSpacing READ blockSpacing NOTIFY changed)
    Q_PROPERTY(int inset READ inset NOTIFY changed)
    Q_PROPERTY(int tileSpacing READ tileSpacing NOTIFY changed)
    Q_PROPERTY(int chartHeight READ chartHeight NOTIFY changed)
    Q_PROPERTY(int trafficSpacing READ trafficSpacing NOTIFY changed)
    Q_PROPERTY(int trafficDivider READ trafficDivider NOTIFY changed)
    Q_PROPERTY(int sparklineHeight READ sparklineHeight NOTIFY changed)
    Q_PROPERTY(int toolbarInsetH READ toolbarInsetH NOTIFY changed)
    Q_PROPERTY(int toolbarInsetV READ toolbarInsetV NOTIFY changed)
    Q_PROPERTY(int listInsetV READ listInsetV NOTIFY changed)
    Q_PROPERTY(int listSpacing READ listSpacing NOTIFY changed)
    Q_PROPERTY(int rowSpacing READ rowSpacing NOTIFY changed)
    Q_PROPERTY(int rowInsetV READ rowInsetV NOTIFY changed)
    Q_PROPERTY(int connectionRowInsetV READ connectionRowInsetV NOTIFY changed)
    Q_PROPERTY(int iconSize READ iconSize NOTIFY changed)
public:
    using QObject::QObject;
    // Runs from 0 for compact over 1 for cozy to 2 for comfortable.
    int density() const { return density_; }
    void setDensity(int d) {
        // A value out of range is moved to the nearest end, so 7 becomes 2 and -1 becomes 0. This
        // has to come before the comparison: otherwise setting 7 while at 2 would announce a
        // change that did not happen.
        d = std::clamp(d, 0, 2);
        if (d == density_) return;
        density_ = d;
        // One signal serves each property of this class, because all the sizes derive from
        // density_. It goes out after the assignment, so bindings that read again at once get the
        // new sizes.
        emit changed();
    }
    // Where the last two figures are equal, only compact differs and going from cozy to
    // comfortable leaves the size alone.
    int headerSpacing() const { return pick(10, 14, 14); }
    int headerInsetH() const { return pick(10, 14, 14); }
    int headerInsetV() const { return pick(6, 9, 9); }
    int blockSpacing() const { return pick(12, 16, 20); }
    // Has the same three figures as toolbarInsetH, so the two insets are equal at each density.
    // Altering one alone would set them apart.
    int inset() const { return pick(10, 14, 18); }
    int tileSpacing() const { return pick(8, 10, 12); }
    int chartHeight() const { return pick(68, 84, 100); }
    int trafficSpacing() const { return pick(12, 14, 16); }
    int trafficDivider() const { return pick(46, 58, 58); }
    int sparklineHeight() const { return pick(14, 20, 20); }
    int toolbarInsetH() const { return pick(10, 14, 18); }
    int toolbarInsetV() const { return pick(5, 8, 8); }
    int listInsetV() const { return pick(6, 8, 10); }
    int listSpacing() const { return pick(4, 6, 8); }
    int rowSpacing() const { return pick(6, 9, 9); }
    int rowInsetV() const { return pick(2, 3, 3); }
    int connectionRowInsetV() const { return pick(2, 4, 4); }
    int iconSize() const { return pick(14, 17, 17); }

signals:
    void changed();

private:
    // Treats whatever is neither 0 nor 1 as comfortable. That is exact only because setDensity
    // keeps density_ within 0 to 2.
    int pick(int compact, int cozy, int comfortable) const {
        return density_ == 0 ? compact : density_ == 1 ? cozy : comfortable;
    }
    // Starts at cozy, so a window that sets no density gets the middle sizes. Setting 1 on a fresh
    // object emits nothing.
    int density_ = 1;
};

// The header and the Overview pane of both monitors.
class NetworkOverviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::network::NetworkMonitor* network READ networkObject WRITE setNetwork NOTIFY monitorsChanged)
    Q_PROPERTY(kestrova::network::PacketMonitor* packets READ packetsObject WRITE setPackets NOTIFY monitorsChanged)
    Q_PROPERTY(QString rateInText READ rateInText NOTIFY changed)
    Q_PROPERTY(QString rateOutText READ rateOutText NOTIFY changed)
    Q_PROPERTY(QString packetsInText READ packetsInText NOTIFY changed)
    Q_PROPERTY(QString packetsOutText READ packetsOutText NOTIFY changed)
    Q_PROPERTY(bool sampling READ sampling NOTIFY changed)
    Q_PROPERTY(QString samplingText READ samplingText NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QVariantList rateInHistory READ rateInHistory NOTIFY changed)
    Q_PROPERTY(QVariantList rateOutHistory READ rateOutHistory NOTIFY changed)
    Q_PROPERTY(QVariantList packetsInHistory READ packetsInHistory NOTIFY changed)
    Q_PROPERTY(QVariantList packetsOutHistory READ packetsOutHistory NOTIFY changed)
    Q_PROPERTY(QVariantList trouble READ trouble NOTIFY changed)
    Q_PROPERTY(QString footnoteCounting READ footnoteCounting CONSTANT)
    Q_PROPERTY(QString footnoteExcluded READ footnoteExcluded NOTIFY changed)
    Q_PROPERTY(QString footnoteSockets READ footnoteSockets CONSTANT)
public:
    explicit NetworkOverviewModel(QObject* parent = nullptr);
    // Null when no monitor has been set and also once the monitor has been destroyed, since the
    // QPointer clears itself.
    NetworkMonitor* networkObject() const { return network_; }
    PacketMonitor* packetsObject() const { return packets_; }
    void setNetwork(NetworkMonitor* m);
    void setPackets(PacketMonitor* m);

    QString rateInText() const;
    QString rateOutText() const;
    QString packetsInText() const;
    QString packetsOutText() const;
    bool sampling() const;
    // Depends on nothing but sampling(), so the flag and its wording change together under the
    // same notify signal.
    QString samplingText() const { return sampling() ? QStringLiteral("Sampling now") : QStringLiteral("Idle between samples"); }
    QVariantList tiles() const;
    QVariantList rateInHistory() const;
    QVariantList rateOutHistory() const;
    QVariantList packetsInHistory() const;
    QVariantList packetsOutHistory() const;
    QVariantList trouble() const;
    // Fixed text, which is why its property is CONSTANT and needs no signal. The excluded note
    // depends on the interfaces and therefore notifies through changed.
    QString footnoteCounting() const { return view::footnoteCounting(); }
    QString footnoteExcluded() const;
    QString footnoteSockets() const { return view::footnoteSockets(); }

signals:
    // Announces that a monitor object was swapped, while changed covers the figures read from it.
    // Keeping them apart spares the monitor bindings a re-read at each sample.
    void monitorsChanged();
    void changed();

private:
    void rewire();
    // The model does not own its monitors. A QPointer turns null when its target is destroyed, so
    // code that uses it has to test it first.
    QPointer<NetworkMonitor> network_;
    QPointer<PacketMonitor> packets_;
    // A list, because two monitors feed this model; the models with one monitor hold a single
    // handle. A handle allows one connection to be cut without touching others on the same sender.
    QList<QMetaObject::Connection> wires_;
};

// The Interfaces pane: one card per visible interface and the idle switch, over the stored setting.
class NetworkInterfacesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::network::PacketMonitor* packets READ packetsObject WRITE setPackets NOTIFY packetsChanged)
    Q_PROPERTY(bool showIdle READ showIdle WRITE setShowIdle NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    Q_PROPERTY(bool idleSwitchShown READ idleSwitchShown NOTIFY changed)
    Q_PROPERTY(QString idleSwitchText READ idleSwitchText NOTIFY changed)
    Q_PROPERTY(QString footnoteCounting READ footnoteCounting CONSTANT)
    Q_PROPERTY(QString footnoteExcluded READ footnoteExcluded NOTIFY changed)
    Q_PROPERTY(QString footnoteSockets READ footnoteSockets CONSTANT)
public:
    // Names the stored setting. A choice saved under this text is found only by this text, so
    // renaming it would leave earlier choices unread.
    static constexpr const char* showIdleKey = "networkShowIdleInterfaces";
    explicit NetworkInterfacesModel(QObject* parent = nullptr);
    PacketMonitor* packetsObject() const { return packets_; }
    void setPackets(PacketMonitor* m);
    // No member mirrors the setting, so there is no second copy in this object that could fall out
    // of step with it.
    bool showIdle() const;
    void setShowIdle(bool on);
    QVariantList cards() const;
    bool reading() const;
    bool idleSwitchShown() const;
    QString idleSwitchText() const;
    QString footnoteCounting() const { return view::footnoteCounting(); }
    // A plain string, unlike the optional from view::footnoteExcluded, because a QString property
    // in QML has no absent state.
    QString footnoteExcluded() const;
    QString footnoteSockets() const { return view::footnoteSockets(); }

signals:
    void packetsChanged();
    void changed();

private:
    // Returned by value, so the caller's list stays as it was even if the monitor takes a new
    // sample meanwhile.
    QList<NetworkInterfaceSample> all() const;
    QPointer<PacketMonitor> packets_;
    QMetaObject::Connection wire_;
};

// The Connections pane: the filter (stored), the shared search, the rows and the empty texts.
class NetworkConnectionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::network::NetworkMonitor* network READ networkObject WRITE setNetwork NOTIFY networkChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex NOTIFY changed)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
public:
    // Settings key of the filter. Changing it would cut users off from the filter they last chose.
    static constexpr const char* filterKey = "networkConnectionFilter";
    explicit NetworkConnectionsModel(QObject* parent = nullptr);
    NetworkMonitor* networkObject() const { return network_; }
    void setNetwork(NetworkMonitor* m);
    QString search() const { return search_; }
    void setSearch(const QString& s);
    // The text form that view::filterFrom parses, as opposed to the integer that QML binds to. It
    // is not a property, so QML sees only the index.
    QString filterRaw() const;
    int filterIndex() const;
    void setFilterIndex(int index);
    QStringList filterLabels() const;
    QVariantList rows() const;
    int count() const;
    // Hands over the same filter and search as emptyMessage does, so the two texts match. Neither
    // checks whether the list is really empty; they mean something only when there are no rows.
    QString emptyHeadline() const { return view::connectionsEmptyHeadline(filterRaw(), search_); }
    QString emptyMessage() const { return view::connectionsEmptyMessage(filterRaw(), search_); }

signals:
    void networkChanged();
    void changed();

private:
    QList<NetworkConnection> visible() const;
    QPointer<NetworkMonitor> network_;
    QMetaObject::Connection wire_;
    // Lives only as long as the model, unlike the filter. An empty string means no search, and the
    // view functions test for exactly that.
    QString search_;
};

// The Processes pane: the idle rule (stored), the shared search, the rows with their icons and the peak.
class NetworkProcessesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::network::NetworkMonitor* network READ networkObject WRITE setNetwork NOTIFY networkChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool hideIdle READ hideIdle WRITE setHideIdle NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
public:
    // Settings key of the idle rule, with the same caution about renaming as the other keys.
    static constexpr const char* hideIdleKey = "networkHideIdleProcesses";
    explicit NetworkProcessesModel(QObject* parent = nullptr);
    NetworkMonitor* networkObject() const { return network_; }
    void setNetwork(NetworkMonitor* m);
    QString search() const { return search_; }
    void setSearch(const QString& s);
    bool hideIdle() const;
    void setHideIdle(bool on);
    QVariantList rows() const;
    int count() const;
    // Needs no plural form: "1 shown" reads as well as "12 shown".
    QString countText() const { return QString::number(count()) + QStringLiteral(" shown"); }
    // The search alone picks the empty texts here. Unlike the connections pane, they do not
    // mention that hideIdle may be what emptied the list.
    QString emptyHeadline() const { return view::processesEmptyHeadline(search_); }
    QString emptyMessage() const { return view::processesEmptyMessage(search_); }
    QString emptySymbol() const { return view::processesEmptySymbol(search_); }

signals:
    void networkChanged();
    void changed();

private:
    QList<core::NetworkProcess> visible() const;
    // Const, although it belongs with the icon cache below: that is why the cache is mutable.
    QUrl iconOf(const core::NetworkProcess& p) const;
    QPointer<NetworkMonitor> network_;
    QMetaObject::Connection wire_;
    QString search_;
    // Keyed by the row id and not the pid, because a process may come without a pid but each row
    // has an id.
    mutable QHash<QString, QUrl> icons_; // by row id: the application of a pid is looked up once
};

} // namespace kestrova::network
