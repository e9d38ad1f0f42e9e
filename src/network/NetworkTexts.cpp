/*
 * Turns samples of interfaces, connections, processes and packet totals into display-ready
 * strings, tints, filtered lists and QVariantMap rows. Nothing here keeps state between calls.
 * Data usually takes two steps: a filter such as visibleConnections picks the samples to show,
 * then a builder such as connectionRow turns one sample into a map whose string keys are the
 * contract with its reader. The helpers in the unnamed namespace cap and word the counters, so
 * that cards, rows, tiles and tooltips agree. A value that is missing becomes a dash, an empty
 * string or the secondary tint.
 */
#include "network/NetworkTexts.h"

#include "core/Formatters.h"
#include "ui/KeyedListModel.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::network {

namespace {

// Caps an unsigned counter at the largest qint64 before the cast. Without the cap a counter beyond
// that range would turn negative: the largest quint64 would come out as -1.
qint64 clamped(quint64 v) {
    return static_cast<qint64>(
        std::min<quint64>(v, static_cast<quint64>(std::numeric_limits<qint64>::max())));
}

// Goes through clamped, so a counter beyond the signed range shows as the largest signed value and
// not as a negative count.
QString countText(quint64 v) {
    return core::formatCount(clamped(v));
}
// Capped like countText, then cast back to unsigned. The second cast loses nothing, because
// clamped does not return a negative number.
QString bytesText(quint64 v) {
    return core::formatBytes(static_cast<quint64>(clamped(v)));
}

// Adds a bare "s" unless n is exactly 1, so 0 gives "0 sockets" and 1 gives "1 socket". A word
// with an irregular plural does not fit here.
QString plural(qint64 n, const QString& word) {
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

// The user's locale decides case folding, as a search field is expected to.
bool containsFolded(const QString& text, const QString& search) {
    // Both sides are folded with the same locale because contains is case-sensitive by default. An
    // empty search is contained in every text and so matches.
    const QLocale locale;
    return locale.toLower(text).contains(locale.toLower(search));
}

// Rounds to whole bytes without scaling the unit, so 1447.6 becomes "1448 B". Both callers rule
// out zero, negative and non-finite values first, as "%.0f" would print those as "nan" or "inf".
QString wholeBytes(double v) {
    return QString::asprintf("%.0f B", v);
}

} // namespace

namespace view {

// Boxes each number in a QVariant, the element type QML can read from a generic list. Order is
// kept, and an empty series gives an empty list.
QVariantList variants(const QList<double>& values) {
    QVariantList out;
    out.reserve(values.size());
    for (double v : values)
        out.append(v);
    return out;
}

// Judged by the accumulated packet counters and not by the current rates: an interface that
// carried one packet and then fell silent is not idle.
bool isIdle(const NetworkInterfaceSample& s) {
    return s.packetsIn == 0 && s.packetsOut == 0;
}

// With showIdle on, the list is handed back as it is, which shares its data instead of copying the
// samples. Otherwise the survivors keep their order.
QList<NetworkInterfaceSample> visibleInterfaces(const QList<NetworkInterfaceSample>& all, bool showIdle) {
    if (showIdle) return all;
    QList<NetworkInterfaceSample> out;
    for (const auto& s : all)
        if (!isIdle(s)) out.append(s);
    return out;
}

// The second condition keeps the switch on screen while it is on. Then nothing is filtered,
// visible equals all, and the size test alone would hide the switch and leave no way to turn it
// off again.
bool showsIdleSwitch(qsizetype all, qsizetype visible, bool showIdle) {
    return visible < all || showIdle;
}

// The hidden count matters only while idle interfaces are filtered out: 3 gives "3 idle interfaces
// hidden", 1 gives "1 idle interface hidden".
QString idleSwitchText(qsizetype hidden, bool showIdle) {
    if (showIdle) return QStringLiteral("Showing every interface, including idle ones");
    return plural(hidden, QStringLiteral("idle interface")) + QStringLiteral(" hidden");
}

// There is no default label, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. Loopback and other leave the switch and share the neutral tint.
core::Tint kindTint(InterfaceKind kind) {
    switch (kind) {
    case InterfaceKind::wifi: return core::Tint::blue;
    case InterfaceKind::ethernet: return core::Tint::teal;
    case InterfaceKind::thunderbolt: return core::Tint::purple;
    case InterfaceKind::bridge: return core::Tint::indigo;
    case InterfaceKind::vpn: return core::Tint::green;
    case InterfaceKind::awdl: return core::Tint::orange;
    case InterfaceKind::hotspot: return core::Tint::pink;
    case InterfaceKind::internalBus: return core::Tint::gray;
    case InterfaceKind::loopback:
    case InterfaceKind::other:
        break;
    }
    return core::Tint::secondary;
}

// Falls back to the bare interface name when the display name is empty or merely repeats it, which
// avoids titles such as "eth0 · eth0". Otherwise both are shown, as in "Wi-Fi · wlan0".
QString cardTitle(const NetworkInterfaceSample& s) {
    return s.displayName == s.name || s.displayName.isEmpty()
               ? s.name
               : s.displayName + QStringLiteral(" · ") + s.name;
}

// Works out how much of the link's capacity is in use. A speed of 0 gives no result, which also
// keeps it out of the division below. With 40 MB/s in and 50 MB/s out, 90 MB/s times 8 is 720
// Mb/s, or 0.72 of a 1 Gb/s link.
std::optional<LinkUse> linkUse(const NetworkInterfaceSample& s) {
    if (s.linkSpeedBitsPerSecond == 0) return std::nullopt;
    LinkUse u;
    const double bits = (s.bytesInPerSecond + s.bytesOutPerSecond) * 8.0;
    // Both directions are added and set against one speed figure, so a busy full-duplex link can
    // pass 1. The clamp holds the bar and the text at 100%.
    u.fraction = std::clamp(bits / static_cast<double>(s.linkSpeedBitsPerSecond), 0.0, 1.0);
    // Infinity is already clamped away, so this catches a ratio that is not a number, such as one
    // from a NaN rate, and shows it as 0.
    if (!std::isfinite(u.fraction)) u.fraction = 0;
    u.text = core::formatShare(u.fraction) + QStringLiteral(" of ") + s.linkSpeedText().value_or(QString());
    const double p = 100.0 * u.fraction;
    // A lightly used link keeps the tint of its kind. Yellow starts at exactly 60% and red at
    // exactly 85%, so the 72% above is yellow.
    u.tint = p < 60 ? kindTint(s.kind) : p < 85 ? core::Tint::yellow : core::Tint::red;
    return u;
}

// Drives the notInTotal mark on a card. It adds nothing up itself, so the list has to agree with
// whatever leaves interfaces out of the totals.
bool isExcludedKind(InterfaceKind kind) {
    return kind == InterfaceKind::bridge || kind == InterfaceKind::loopback || kind == InterfaceKind::vpn ||
           kind == InterfaceKind::internalBus;
}

// Divides the current rates to get the mean packet size: 150000 bytes over 100 packets per second
// gives "1500 B". No packets, a NaN rate, or a quotient that is zero or infinite all end at the
// dash.
QString averagePacketText(double bytesPerSecond, double packetsPerSecond) {
    if (packetsPerSecond > 0) {
        const double q = bytesPerSecond / packetsPerSecond;
        if (std::isfinite(q) && q > 0) return wholeBytes(q);
    }
    return QStringLiteral("—");
}

// Mixes two time spans. The packet and byte figures are accumulated counters, while the average
// comes from the current rates, so an interface that is quiet now shows its totals beside "avg —".
QString lifetimeLine(quint64 packets, quint64 bytes, double bytesPerSecond, double packetsPerSecond) {
    return countText(packets) + QStringLiteral(" pkt · ") + bytesText(bytes) + QStringLiteral(" · avg ") +
           averagePacketText(bytesPerSecond, packetsPerSecond);
}

// Builds the map for one card. Each key is inserted unconditionally, with an empty text, 0.0 or
// the secondary tint where a value does not apply, so a reader need not test whether a key exists.
QVariantMap interfaceCard(const NetworkInterfaceSample& s) {
    QVariantMap m;
    m.insert(QStringLiteral("key"), s.name);
    m.insert(QStringLiteral("title"), cardTitle(s));
    m.insert(QStringLiteral("symbol"), interface_kind::symbol(s.kind));
    // The two directions must together exceed half a packet per second. 0.2 in plus 0.2 out stays
    // inactive, so a stray packet averaged over an interval need not light the card.
    m.insert(QStringLiteral("active"), s.packetsInPerSecond + s.packetsOutPerSecond > 0.5);
    m.insert(QStringLiteral("kindLabel"), interface_kind::label(s.kind));
    m.insert(QStringLiteral("kindTint"), QVariant::fromValue(kindTint(s.kind)));
    m.insert(QStringLiteral("speedText"), s.linkSpeedBitsPerSecond ? s.linkSpeedText().value_or(QString()) : QString());
    m.insert(QStringLiteral("mtuText"), QStringLiteral("MTU ") + QString::number(s.mtu));
    // An excluded interface that has carried no packets gets no mark: it would add nothing to a
    // packet total anyway.
    m.insert(QStringLiteral("notInTotal"), isExcludedKind(s.kind) && (s.packetsIn != 0 || s.packetsOut != 0));
    m.insert(QStringLiteral("inPackets"), core::formatPacketRate(s.packetsInPerSecond));
    m.insert(QStringLiteral("inBytes"), core::formatByteRate(s.bytesInPerSecond));
    m.insert(QStringLiteral("inHistory"), variants(s.packetsInHistory));
    m.insert(QStringLiteral("inLifetime"),
             lifetimeLine(s.packetsIn, s.bytesIn, s.bytesInPerSecond, s.packetsInPerSecond));
    m.insert(QStringLiteral("outPackets"), core::formatPacketRate(s.packetsOutPerSecond));
    m.insert(QStringLiteral("outBytes"), core::formatByteRate(s.bytesOutPerSecond));
    m.insert(QStringLiteral("outHistory"), variants(s.packetsOutHistory));
    m.insert(QStringLiteral("outLifetime"),
             lifetimeLine(s.packetsOut, s.bytesOut, s.bytesOutPerSecond, s.packetsOutPerSecond));
    const auto use = linkUse(s);
    // Tells an unknown link speed apart from a link that is really at 0%, since both yield a
    // fraction of 0.0.
    m.insert(QStringLiteral("hasLinkUse"), use.has_value());
    m.insert(QStringLiteral("linkUseFraction"), use ? use->fraction : 0.0);
    m.insert(QStringLiteral("linkUseText"), use ? use->text : QString());
    m.insert(QStringLiteral("linkUseTint"), QVariant::fromValue(use ? use->tint : core::Tint::secondary));
    const bool faults = s.errorsIn + s.errorsOut + s.drops + s.collisions > 0;
    // The cells below are built whatever this flag says, so a reader can use it alone to decide
    // whether the block is worth showing.
    m.insert(QStringLiteral("hasFaults"), faults);
    QVariantList cells;
    // Appends to cells by reference, so the order of the calls is the order of the cells. A count
    // of zero keeps its place but takes the neutral tint, which leaves colour to the counters that
    // have something to report. Labels must be Latin-1.
    auto cell = [&](const char* label, quint64 v, core::Tint tint) {
        cells.append(QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                                 {QStringLiteral("value"), countText(v)},
                                 {QStringLiteral("tint"), QVariant::fromValue(v > 0 ? tint : core::Tint::secondary)}});
    };
    cell("Errors in", s.errorsIn, core::Tint::orange);
    cell("Errors out", s.errorsOut, core::Tint::orange);
    cell("Dropped", s.drops, core::Tint::red);
    cell("Collisions", s.collisions, core::Tint::yellow);
    m.insert(QStringLiteral("faults"), cells);
    m.insert(QStringLiteral("addresses"), s.addresses.join(QStringLiteral("  ·  ")));
    return m;
}

QString footnoteCounting() {
    return QStringLiteral(
        "Packets are counted per interface, by the kernel. Linux publishes no per-process packet "
        "count, so the process and socket panes show bytes — retransmit figures there are byte "
        "counts too, not packet counts.");
}

// Without excluded interfaces there is no note at all, rather than a sentence with an empty list.
// Names are joined in the order given, as in "lo, tun0".
std::optional<QString> footnoteExcluded(const QStringList& excluded) {
    if (excluded.isEmpty()) return std::nullopt;
    return QStringLiteral("Excluded from the totals to avoid double counting: ") +
           excluded.join(QStringLiteral(", ")) +
           QStringLiteral(
               ". Loopback traffic never leaves this computer, and a VPN tunnel's packets are already "
               "counted on the interface that carries them.");
}

QString footnoteSockets() {
    return QStringLiteral(
        "Socket figures come from one kernel socket sample per refresh. Linux keeps no per-socket "
        "UDP, duplicate or out-of-order byte counts, so per-connection RTT and retransmit bytes are "
        "the working measure of link health.");
}

// Has no error result: "active" itself, an empty string and unknown text all end at the last
// return. The comparison is case-sensitive, so "All" selects active as well.
ConnectionFilter filterFrom(const QString& raw) {
    if (raw == u"all") return ConnectionFilter::all;
    if (raw == u"listening") return ConnectionFilter::listening;
    if (raw == u"trouble") return ConnectionFilter::trouble;
    return ConnectionFilter::active;
}

// These labels are for display and differ from the raw names. Feeding "Struggling" back into
// filterFrom would select active, not trouble.
QString filterLabel(ConnectionFilter f) {
    switch (f) {
    case ConnectionFilter::active:
        return QStringLiteral("Established");
    case ConnectionFilter::all:
        return QStringLiteral("All");
    case ConnectionFilter::listening:
        return QStringLiteral("Listening");
    case ConnectionFilter::trouble:
        break;
    }
    return QStringLiteral("Struggling");
}

// A trailing 6 marks IPv6, so TCP reads "TCP" or "TCP6". matchesSearch looks through this label
// too, which lets a user type "tcp6" to find those rows; changing the wording changes what the
// search finds.
QString protocolLabel(const NetworkConnection& c) {
    QString label;
    switch (c.proto) {
    case ConnectionProtocol::tcp:
        label = QStringLiteral("TCP");
        break;
    case ConnectionProtocol::udp:
        label = QStringLiteral("UDP");
        break;
    case ConnectionProtocol::quic:
        label = QStringLiteral("QUIC");
        break;
    case ConnectionProtocol::icmp:
        label = QStringLiteral("ICMP");
        break;
    case ConnectionProtocol::other:
        label = QStringLiteral("—");
        break;
    }
    if (c.isIPv6) label += QLatin1Char('6');
    return label;
}

// One matching field is enough, and the tests stop at the first hit. The pid is compared as a run
// of digits, so "12" finds pid 4123.
bool matchesSearch(const NetworkConnection& c, const QString& search) {
    // A user's line (pid 0) shows no pid, so it matches by what it shows only.
    return containsFolded(c.processName, search) || containsFolded(c.remote.display(), search) ||
           containsFolded(c.local.display(), search) ||
           (c.pid > 0 && QString::number(c.pid).contains(search)) || containsFolded(protocolLabel(c), search);
}

// Works in two stages: the filter chooses the source list, then the search narrows it. The
// troubled list arrives ready-made and is not derived from all here. Both stages keep the order of
// the list they read.
QList<NetworkConnection> visibleConnections(const QList<NetworkConnection>& all,
                                            const QList<NetworkConnection>& troubled,
                                            const QString& filterRaw, const QString& search) {
    QList<NetworkConnection> source;
    switch (filterFrom(filterRaw)) {
    case ConnectionFilter::all:
        source = all;
        break;
    case ConnectionFilter::trouble:
        source = troubled;
        break;
    // Only the state decides. A connection whose state is none passes neither this filter nor the
    // listening one, so it is found under all.
    case ConnectionFilter::active:
        for (const auto& c : all)
            if (c.state == TCPState::established) source.append(c);
        break;
    case ConnectionFilter::listening:
        for (const auto& c : all)
            if (c.state == TCPState::listen) source.append(c);
        break;
    }
    // An empty search would match each row anyway. Returning here saves formatting endpoints for
    // all of them.
    if (search.isEmpty()) return source;
    QList<NetworkConnection> out;
    for (const auto& c : source)
        if (matchesSearch(c, search)) out.append(c);
    return out;
}

// The protocol picks the symbol except for TCP, which leaves the switch so that a listening socket
// can be told from the other states.
QString connectionSymbol(const NetworkConnection& c) {
    switch (c.proto) {
    case ConnectionProtocol::udp:
        return QStringLiteral("dot.radiowaves.left.and.right");
    case ConnectionProtocol::quic:
        return QStringLiteral("bolt.horizontal");
    case ConnectionProtocol::icmp:
        return QStringLiteral("waveform.path.ecg");
    case ConnectionProtocol::other:
        return QStringLiteral("questionmark.circle");
    case ConnectionProtocol::tcp:
        break;
    }
    return c.state == TCPState::listen ? QStringLiteral("ear") : QStringLiteral("arrow.left.arrow.right");
}

// Groups the states by phase: open is green, listening blue, the opening handshake yellow and the
// stages of closing orange. States with nothing under way are neutral.
core::Tint stateTint(TCPState state) {
    switch (state) {
    case TCPState::established: return core::Tint::green;
    case TCPState::listen: return core::Tint::blue;
    case TCPState::synSent:
    case TCPState::synReceived: return core::Tint::yellow;
    case TCPState::finWait:
    case TCPState::closeWait:
    case TCPState::closing:
    case TCPState::timeWait:
    case TCPState::lastAck: return core::Tint::orange;
    case TCPState::none:
    case TCPState::closed:
    case TCPState::unknown:
        break;
    }
    return core::Tint::secondary;
}

// The bounds belong to the slower group: 39.9 ms is green, 40 ms is yellow and 150 ms is orange. A
// missing measurement is neutral, so it is not mistaken for a fast one.
core::Tint roundTripTint(std::optional<double> millis) {
    if (!millis) return core::Tint::secondary;
    if (*millis < 40) return core::Tint::green;
    if (*millis < 150) return core::Tint::yellow;
    return core::Tint::orange;
}

// The negated comparison also turns away NaN, which a test for share <= 0 would let through.
std::optional<std::pair<QString, core::Tint>> retransmitLine(double share) {
    if (!(share > 0)) return std::nullopt;
    // A share above 1 is shown as 100%. Exactly 0.05 is still orange, while 0.08 is red.
    share = std::min(share, 1.0);
    return std::pair{QStringLiteral("re-tx ") + core::formatShare(share),
                     share > 0.05 ? core::Tint::red : core::Tint::orange};
}

// Puts one fact on each line and leaves out a fact that is absent, so the number of lines varies.
// The name, the endpoints and the byte totals appear for each connection.
QString connectionTooltip(const NetworkConnection& c) {
    QStringList lines;
    // pid 0 is a user's line (another user's process), not a process.
    lines << (c.pid > 0 ? c.processName + QStringLiteral(" (pid ") + QString::number(c.pid) + QLatin1Char(')')
                        : c.processName);
    lines << protocolLabel(c) + QLatin1Char(' ') + c.local.display() + QStringLiteral(" → ") +
                 c.remote.display();
    if (c.state != TCPState::none) lines << QStringLiteral("State: ") + tcp_state::label(c.state);
    if (c.interfaceName) lines << QStringLiteral("Interface: ") + *c.interfaceName;
    if (c.roundTripMillis) lines << QStringLiteral("Round trip: ") + core::formatLatency(c.roundTripMillis);
    if (c.congestionAlgorithm) lines << QStringLiteral("Congestion control: ") + *c.congestionAlgorithm;
    lines << QStringLiteral("Received ") + bytesText(c.bytesIn) + QStringLiteral(", sent ") +
                 bytesText(c.bytesOut);
    // A retransmit count of 0 still gets a line, because a present value means it was measured.
    // The duplicate and out-of-order counts below need to be above 0 as well.
    if (c.retransmittedBytes)
        lines << QStringLiteral("Retransmitted ") + bytesText(*c.retransmittedBytes) +
                     QStringLiteral(" of data");
    if (c.duplicateBytes && *c.duplicateBytes > 0)
        lines << QStringLiteral("Duplicate data received: ") + bytesText(*c.duplicateBytes);
    if (c.outOfOrderBytes && *c.outOfOrderBytes > 0)
        lines << QStringLiteral("Out-of-order data received: ") + bytesText(*c.outOfOrderBytes);
    return lines.join(QLatin1Char('\n'));
}

QString connectionsEmptyHeadline(const QString& filterRaw, const QString& search) {
    if (!search.isEmpty()) return QStringLiteral("No match");
    return QStringLiteral("Nothing ") + filterLabel(filterFrom(filterRaw)).toLower();
}

// The search is tested before the filter, as in connectionsEmptyHeadline, so that the headline and
// the message blame the same cause. Change the order in both or in neither.
QString connectionsEmptyMessage(const QString& filterRaw, const QString& search) {
    if (!search.isEmpty()) return QStringLiteral("No socket matches “") + search + QStringLiteral("”.");
    switch (filterFrom(filterRaw)) {
    case ConnectionFilter::active:
        return QStringLiteral("No established connections in the last sample.");
    case ConnectionFilter::trouble:
        // The 2% is only wording here. visibleConnections takes the troubled list as given, so
        // this figure has to follow the rule that builds that list.
        return QStringLiteral(
            "No connection is retransmitting more than 2% of what it sends. That is what healthy "
            "looks like.");
    case ConnectionFilter::all:
    case ConnectionFilter::listening:
        break;
    }
    return QStringLiteral("The last sample returned no sockets of this kind.");
}

// Converts one connection into a list row. The tooltip is composed here along with the visible
// texts, so its cost is paid for each row built and not on hover.
QVariantMap connectionRow(const NetworkConnection& c) {
    QVariantMap m;
    m.insert(QStringLiteral("key"), c.id);
    m.insert(QStringLiteral("symbol"), connectionSymbol(c));
    m.insert(QStringLiteral("stateTint"), QVariant::fromValue(stateTint(c.state)));
    m.insert(QStringLiteral("name"), c.processName);
    // A pid of 0 gives an empty text, in line with connectionTooltip and matchesSearch, which
    // leave it out too.
    m.insert(QStringLiteral("pidText"),
             c.pid > 0 ? QLatin1Char('(') + QString::number(c.pid) + QLatin1Char(')') : QString());
    m.insert(QStringLiteral("endpoints"), c.local.display() + QStringLiteral("  →  ") + c.remote.display());
    m.insert(QStringLiteral("protocol"), protocolLabel(c));
    m.insert(QStringLiteral("stateText"), c.state == TCPState::none ? QString() : tcp_state::label(c.state));
    m.insert(QStringLiteral("interfaceName"), c.interfaceName.value_or(QString()));
    m.insert(QStringLiteral("roundTrip"), core::formatLatency(c.roundTripMillis));
    m.insert(QStringLiteral("roundTripTint"), QVariant::fromValue(roundTripTint(c.roundTripMillis)));
    m.insert(QStringLiteral("congestion"), c.congestionAlgorithm.value_or(QString()));
    m.insert(QStringLiteral("rateIn"), QStringLiteral("↓ ") + core::formatByteRate(c.rateIn));
    m.insert(QStringLiteral("rateOut"), QStringLiteral("↑ ") + core::formatByteRate(c.rateOut));
    m.insert(QStringLiteral("totals"), bytesText(c.bytesIn) + QStringLiteral(" / ") + bytesText(c.bytesOut));
    // retransmitLine gives nothing for a share of zero, so a connection without retransmits gets
    // an empty text and the neutral tint.
    const auto retx = retransmitLine(c.retransmitShare());
    m.insert(QStringLiteral("retransmit"), retx ? retx->first : QString());
    m.insert(QStringLiteral("retransmitTint"), QVariant::fromValue(retx ? retx->second : core::Tint::secondary));
    m.insert(QStringLiteral("tooltip"), connectionTooltip(c));
    // Stamped once here, so the keyed list can pass over the thousands of rows that did not change.
    return ui::KeyedListModel::stamped(std::move(m));
}

QVariantMap troubleRow(const NetworkConnection& c) {
    // A share needs both a measured retransmit count and some sent bytes. If either is missing the
    // text is "— re-tx", since a 0% would claim a measurement that does not exist.
    const bool share = c.retransmittedBytes && c.bytesOut > 0;
    return {
        {QStringLiteral("key"), c.id},
        {QStringLiteral("name"), c.processName},
        {QStringLiteral("remote"), c.remote.display()},
        {QStringLiteral("roundTrip"), c.roundTripMillis ? core::formatLatency(c.roundTripMillis) : QString()},
        {QStringLiteral("share"),
         (share ? core::formatShare(c.retransmitShare()) : QStringLiteral("—")) + QStringLiteral(" re-tx")}};
}

// Keeps the caller's order, so the caller decides which five come first. A shorter list is
// returned whole: mid copes with a length past the end.
QList<NetworkConnection> troubleList(const QList<NetworkConnection>& troubled) {
    return troubled.mid(0, 5);
}

// Prefers the current rates and falls back to the accumulated counters when nothing is arriving:
// 3000000 bytes over 2000 packets gives 1500. Testing packetsIn before the last division keeps a
// zero out of the divisor.
std::optional<double> averageInboundPacketSize(const PacketTotals& t) {
    if (t.packetsInPerSecond > 0) return t.bytesInPerSecond / t.packetsInPerSecond;
    if (t.packetsIn == 0) return std::nullopt;
    return static_cast<double>(t.bytesIn) / static_cast<double>(t.packetsIn);
}

// The average can exist and still be unusable: it is 0 when packets were counted without bytes.
// Zero and non-finite results show as a dash, like an absent one.
QString averagePacketValue(const PacketTotals& t) {
    const auto a = averageInboundPacketSize(t);
    return a && std::isfinite(*a) && *a > 0 ? wholeBytes(*a) : QStringLiteral("—");
}

// Says which time span the value from averagePacketValue covers, so its test must match the first
// one in averageInboundPacketSize. A NaN rate falls to the lifetime side in both.
QString averagePacketDetail(const PacketTotals& t) {
    if (!(t.packetsInPerSecond > 0))
        return averageInboundPacketSize(t) ? QStringLiteral("Lifetime average — nothing moving right now")
                                           : QStringLiteral("No packets yet");
    return QStringLiteral("This interval · out ") +
           averagePacketText(t.bytesOutPerSecond, t.packetsOutPerSecond);
}

// Builds the tiles in display order. The socket counts come from the caller because PacketTotals
// supplies only the packet, byte, error and drop figures used here.
QVariantList overviewTiles(const PacketTotals& t, int established, int listening, qsizetype tracked,
                           const QList<double>& packetsInHistory, const QList<double>& packetsOutHistory) {
    // A tile without a series still has the history key, holding an invalid QVariant, so all tiles
    // have the same shape.
    auto tile = [](const QString& title, const QString& value, const QString& detail, const char* symbol,
                   core::Tint tint, const QVariant& history = {}) {
        return QVariantMap{{QStringLiteral("title"), title},         {QStringLiteral("value"), value},
                           {QStringLiteral("detail"), detail},       {QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                           {QStringLiteral("tint"), QVariant::fromValue(tint)}, {QStringLiteral("history"), history}};
    };
    const QString since = QStringLiteral(" since boot");
    // The accumulated sum feeds only the detail text, while the tile's value and tint follow the
    // current error rate. Old errors with none arriving now stay counted under a neutral tint. The
    // drops tile splits its figures the same way.
    const quint64 errors = t.errorsIn + t.errorsOut;
    return {
        tile(QStringLiteral("Packets In"), core::formatPacketRate(t.packetsInPerSecond), countText(t.packetsIn) + since,
             "square.stack.3d.down.right", core::Tint::network, variants(packetsInHistory)),
        tile(QStringLiteral("Packets Out"), core::formatPacketRate(t.packetsOutPerSecond),
             countText(t.packetsOut) + since, "square.stack.3d.up", core::Tint::teal, variants(packetsOutHistory)),
        tile(QStringLiteral("Download"), core::formatByteRate(t.bytesInPerSecond), bytesText(t.bytesIn) + since,
             "arrow.down.circle.fill", core::Tint::blue),
        tile(QStringLiteral("Upload"), core::formatByteRate(t.bytesOutPerSecond), bytesText(t.bytesOut) + since,
             "arrow.up.circle.fill", core::Tint::green),
        tile(QStringLiteral("Avg Packet In"), averagePacketValue(t), averagePacketDetail(t), "shippingbox",
             core::Tint::indigo),
        tile(QStringLiteral("Sockets"), QString::number(established),
             QString::number(listening) + QStringLiteral(" listening · ") + QString::number(tracked) +
                 QStringLiteral(" tracked"),
             "arrow.left.arrow.right", core::Tint::purple),
        tile(QStringLiteral("Errors"), core::formatPacketRate(t.errorsPerSecond),
             errors > 0 ? countText(errors) + since : QStringLiteral("No interface has reported one"),
             "exclamationmark.triangle", t.errorsPerSecond > 0 ? core::Tint::orange : core::Tint::secondary),
        tile(QStringLiteral("Drops"), core::formatPacketRate(t.dropsPerSecond),
             t.drops > 0 ? countText(t.drops) + since : QStringLiteral("Nothing dropped at the queue"), "trash.slash",
             t.dropsPerSecond > 0 ? core::Tint::red : core::Tint::secondary),
    };
}

// Applies the idle rule first, then the search. Only the name and the pid are searched, and a
// process without a pid can match by name alone.
QList<core::NetworkProcess> visibleProcesses(const QList<core::NetworkProcess>& all, bool hideIdle,
                                             const QString& search) {
    QList<core::NetworkProcess> out;
    for (const auto& p : all) {
        // A process with an open socket stays listed even when no bytes move. The negated
        // comparison counts a NaN rate as no traffic.
        if (hideIdle && !(p.rateIn + p.rateOut > 0) && p.connectionCount <= 0) continue;
        if (!search.isEmpty() && !containsFolded(p.name, search) &&
            !(p.pid && QString::number(*p.pid).contains(search)))
            continue;
        out.append(p);
    }
    return out;
}

// Starting at 1 makes the result usable as a divisor for an empty or silent list. It also keeps a
// lone process moving less than 1 byte per second from filling its bar. A NaN sum loses the
// comparison and is passed over.
double peak(const QList<core::NetworkProcess>& visible) {
    double best = 1;
    for (const auto& p : visible)
        best = std::max(best, p.rateIn + p.rateOut);
    return best;
}

// Nothing sent means no share, which avoids dividing by zero. 50 of 1000 bytes gives 0.05, which
// retransmitLine tints orange; a ratio above 1 is cut to 1.
std::optional<double> processRetransmitShare(const core::NetworkProcess& p) {
    if (p.totalOut == 0) return std::nullopt;
    return std::min(1.0, static_cast<double>(p.retransmittedBytes) / static_cast<double>(p.totalOut));
}

// Follows the layout of connectionTooltip, but the retransmit count here is a plain number with no
// way to say "not measured", so 0 leaves the line out.
QString processTooltip(const core::NetworkProcess& p) {
    QStringList lines{p.name};
    if (p.pid) lines << QStringLiteral("pid ") + QString::number(*p.pid);
    lines << QStringLiteral("Received ") + bytesText(p.totalIn) + QStringLiteral(", sent ") +
                 bytesText(p.totalOut);
    if (p.connectionCount > 0) lines << plural(p.connectionCount, QStringLiteral("open socket"));
    if (p.retransmittedBytes != 0)
        lines << QStringLiteral("Retransmitted ") + bytesText(p.retransmittedBytes) +
                     QStringLiteral(" — bytes, not packets");
    if (p.duplicateBytes != 0)
        lines << QStringLiteral("Duplicate data received: ") + bytesText(p.duplicateBytes);
    if (p.outOfOrderBytes != 0)
        lines << QStringLiteral("Out-of-order data received: ") + bytesText(p.outOfOrderBytes);
    return lines.join(QLatin1Char('\n'));
}

// The headline, message and symbol each branch on whether the search is empty, so they describe
// the same situation as long as the caller passes the same text to all three.
QString processesEmptyHeadline(const QString& search) {
    return search.isEmpty() ? QStringLiteral("No traffic") : QStringLiteral("No match");
}

QString processesEmptyMessage(const QString& search) {
    return search.isEmpty() ? QStringLiteral("No process moved bytes in the last sample.")
                            : QStringLiteral("No process matches “") + search + QStringLiteral("”.");
}

QString processesEmptySymbol(const QString& search) {
    return search.isEmpty() ? QStringLiteral("wifi.slash") : QStringLiteral("magnifyingglass");
}

// Needs a positive peakRate, which peak guarantees with its floor of 1. The icon is passed in, so
// no lookup happens while rows are built.
QVariantMap processRow(const core::NetworkProcess& p, double peakRate, const QUrl& icon) {
    QVariantMap m;
    m.insert(QStringLiteral("key"), p.id);
    m.insert(QStringLiteral("name"), p.name);
    m.insert(QStringLiteral("pidText"),
             p.pid ? QLatin1Char('(') + QString::number(*p.pid) + QLatin1Char(')') : QString());
    m.insert(QStringLiteral("socketChip"),
             p.connectionCount >= 1 ? plural(p.connectionCount, QStringLiteral("socket")) : QString());
    m.insert(QStringLiteral("interfaces"), p.interfaceNames.join(QStringLiteral(", ")));
    // With a peak of 4000 bytes per second, a process at 1000 fills a quarter of the bar. The
    // clamp matters when peakRate comes from a list without this process.
    m.insert(QStringLiteral("fraction"), std::clamp((p.rateIn + p.rateOut) / peakRate, 0.0, 1.0));
    m.insert(QStringLiteral("rateIn"), QStringLiteral("↓ ") + core::formatByteRate(p.rateIn));
    m.insert(QStringLiteral("rateOut"), QStringLiteral("↑ ") + core::formatByteRate(p.rateOut));
    m.insert(QStringLiteral("totalIn"), bytesText(p.totalIn) + QStringLiteral(" in"));
    m.insert(QStringLiteral("totalOut"), bytesText(p.totalOut) + QStringLiteral(" out"));
    m.insert(QStringLiteral("roundTrip"), core::formatLatency(p.bestRoundTripMillis));
    const auto share = processRetransmitShare(p);
    // The text stays empty in two cases: nothing was sent, so there is no share, or the share is
    // zero and retransmitLine turns it down.
    const auto retx = share ? retransmitLine(*share) : std::nullopt;
    m.insert(QStringLiteral("retransmit"), retx ? retx->first : QString());
    m.insert(QStringLiteral("retransmitTint"), QVariant::fromValue(retx ? retx->second : core::Tint::secondary));
    m.insert(QStringLiteral("tooltip"), processTooltip(p));
    m.insert(QStringLiteral("icon"), icon);
    return m;
}

} // namespace view

} // namespace kestrova::network
