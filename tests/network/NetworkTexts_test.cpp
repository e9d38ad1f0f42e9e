/*
 * Checks the functions of network::view that turn network samples into what the section shows:
 * filtered lists, texts, tints and rows. Small helpers build the samples in memory, and the tests
 * change single fields and call the view functions again, so no monitor or clock takes part. Rows
 * and cards are read by key, and an absent key reads as an empty string or false, so key names
 * must match exactly. Several tests reuse one sample from step to step, which makes the order of
 * their lines matter.
 */
#include "network/NetworkTexts.h"

#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::network;

namespace {

// A packet count of 0 makes the interface idle. Both names are the same, so a test that needs a
// separate display name sets it afterwards.
NetworkInterfaceSample iface(const QString& name, quint64 packets) {
    NetworkInterfaceSample s;
    s.name = name;
    s.displayName = name;
    s.kind = InterfaceKind::ethernet;
    s.mtu = 1500;
    s.packetsIn = packets;
    return s;
}

NetworkConnection conn(const QString& name, qint32 pid, ConnectionProtocol proto, bool v6, Endpoint local,
                       Endpoint remote, TCPState state) {
    NetworkConnection c;
    // The id has to be built before the endpoints are moved from below; after the moves local and
    // remote hold unspecified values.
    c.id = QString::number(pid) + "|" + local.display() + remote.display();
    c.pid = pid;
    c.processName = name;
    c.proto = proto;
    c.isIPv6 = v6;
    c.local = std::move(local);
    c.remote = std::move(remote);
    c.state = state;
    return c;
}

core::NetworkProcess proc(const QString& name, std::optional<qint64> pid, double rate, qint64 sockets = 0) {
    core::NetworkProcess p;
    // A process without a pid gets 0 in its id only, as in "my app.0"; the pid field itself stays
    // empty.
    p.id = name + "." + QString::number(pid.value_or(0));
    p.name = name;
    p.pid = pid;
    p.rateIn = rate;
    p.connectionCount = sockets;
    return p;
}

QStringList names(const QList<NetworkConnection>& list) {
    QStringList out;
    for (const auto& c : list)
        out << c.processName;
    return out;
}

} // namespace

TEST(NetworkTexts, IdleInterfacesAndTheSwitch) {
    // Only eth0 has moved packets, so hiding idle interfaces leaves 1 of 4.
    const QList<NetworkInterfaceSample> all{iface("eth0", 10), iface("dummy0", 0), iface("veth1", 0),
                                            iface("wg0", 0)};
    EXPECT_EQ(view::visibleInterfaces(all, false).size(), 1);
    EXPECT_EQ(view::visibleInterfaces(all, true).size(), 4);
    EXPECT_EQ(view::idleSwitchText(3, false), "3 idle interfaces hidden");
    EXPECT_EQ(view::idleSwitchText(1, false), "1 idle interface hidden");
    EXPECT_EQ(view::idleSwitchText(0, true), "Showing every interface, including idle ones");
    // The switch appears when something is hidden (4 in all, 1 visible) and also while it is on,
    // even with nothing idle to reveal.
    EXPECT_TRUE(view::showsIdleSwitch(4, 1, false));
    EXPECT_TRUE(view::showsIdleSwitch(1, 1, true));
    EXPECT_FALSE(view::showsIdleSwitch(1, 1, false));

    NetworkInterfaceSample named = iface("wlan0", 1);
    EXPECT_EQ(view::cardTitle(named), "wlan0");
    named.displayName = "Wi-Fi";
    EXPECT_EQ(view::cardTitle(named), "Wi-Fi · wlan0");
}

TEST(NetworkTexts, LinkUseAndFaults) {
    NetworkInterfaceSample s = iface("eth0", 5);
    EXPECT_FALSE(view::linkUse(s)); // speed unknown: no block
    EXPECT_FALSE(view::interfaceCard(s)["hasLinkUse"].toBool());
    EXPECT_EQ(view::interfaceCard(s)["speedText"].toString(), "");
    s.linkSpeedBitsPerSecond = 1'000'000'000;
    // 60e6 + 30e6 bytes per second are 720e6 bits per second, 0.72 of the 1e9 link: both
    // directions are added and converted from bytes to bits.
    s.bytesInPerSecond = 60e6;
    s.bytesOutPerSecond = 30e6;
    auto use = view::linkUse(s);
    ASSERT_TRUE(use);
    EXPECT_DOUBLE_EQ(use->fraction, 0.72);
    EXPECT_EQ(use->text, "72.0% of 1.0 Gb/s");
    EXPECT_EQ(use->tint, core::Tint::yellow);
    // 130e6 bytes per second make 1.04e9 bits, more than the link's speed; the fraction and the
    // text both stop at 100 %.
    s.bytesInPerSecond = 130e6;
    s.bytesOutPerSecond = 0;
    use = view::linkUse(s);
    EXPECT_EQ(use->fraction, 1.0);
    EXPECT_EQ(use->text, "100.0% of 1.0 Gb/s");
    EXPECT_EQ(use->tint, core::Tint::red);
    s.bytesInPerSecond = 1e6;
    EXPECT_EQ(view::linkUse(s)->tint, core::Tint::teal); // below 60 %: the kind's colour

    // Only collisions: the fault row, the three others at 0 in the secondary colour.
    s.collisions = 4;
    const QVariantMap card = view::interfaceCard(s);
    EXPECT_TRUE(card["hasFaults"].toBool());
    const QVariantList cells = card["faults"].toList();
    // The cells are read by position below, so a wrong count has to end the test here. Collisions
    // are the last cell.
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0].toMap()["tint"].toString(), "secondary");
    EXPECT_EQ(cells[3].toMap()["tint"].toString(), "yellow");
    EXPECT_EQ(cells[3].toMap()["value"].toString(), "4");
    // No packets means no average: a dash comes back instead of a division by zero.
    EXPECT_EQ(view::averagePacketText(1000, 0), "—");

    // The mark depends on traffic as well as on kind: loopback carries it with 9 packets and loses
    // it with 0.
    NetworkInterfaceSample lo = iface("lo", 9);
    lo.kind = InterfaceKind::loopback;
    EXPECT_TRUE(view::interfaceCard(lo)["notInTotal"].toBool());
    lo.packetsIn = 0;
    EXPECT_FALSE(view::interfaceCard(lo)["notInTotal"].toBool());
    EXPECT_FALSE(view::footnoteExcluded({}));
    EXPECT_TRUE(
        view::footnoteExcluded({"lo"})->contains(": lo. Loopback traffic never leaves this computer"));
}

TEST(NetworkTexts, ConnectionFiltersAndSearch) {
    // Only sshd and firefox are IPv6, only "avahi daemon" has a space in its name, and the two UDP
    // sockets have no connection state, so "active" and "listening" both pass them over.
    const QList<NetworkConnection> all{
        conn("curl", 4123, ConnectionProtocol::tcp, false, {"10.0.0.2", 50000}, {"93.184.216.34", 443},
             TCPState::established),
        conn("sshd", 812, ConnectionProtocol::tcp, true, {"::", 22}, {"*", std::nullopt}, TCPState::listen),
        conn("avahi daemon", 600, ConnectionProtocol::udp, false, {"*", 5353}, {"*", std::nullopt},
             TCPState::none),
        conn("firefox", 9443, ConnectionProtocol::tcp, true, {"fe80::1", 41000}, {"2001:db8::5", 80},
             TCPState::established),
        conn("root", 0, ConnectionProtocol::udp, false, {"127.1.1.1", 631}, {"*", std::nullopt},
             TCPState::none),
    };
    // The "trouble" filter takes its answer from this list: firefox has no retransmitted bytes set
    // and is matched only because it is listed.
    const QList<NetworkConnection> troubled{all[3]};
    struct Case {
        QString filter, search;
        QStringList expected;
    };
    // Search ignores case and is not trimmed, so a single space is a real search. A "[" finds the
    // IPv6 rows because their endpoints are shown in brackets. For "0", avahi daemon matches
    // through its pid 600, while sshd has no 0 in its pid or port.
    const Case cases[] = {
        {"active", "", {"curl", "firefox"}},
        {"Active", "", {"curl", "firefox"}}, // not a raw value: active
        {"all", "", {"curl", "sshd", "avahi daemon", "firefox", "root"}},
        {"listening", "", {"sshd"}},
        {"trouble", "", {"firefox"}},
        {"all", "tcp6", {"sshd", "firefox"}},
        {"all", "443", {"curl", "firefox"}}, // the remote port, and the pid 9443
        {"all", "[", {"sshd", "firefox"}},
        {"all", " ", {"avahi daemon"}},
        {"all", "CURL", {"curl"}},
        {"all", "zz", {}},
        {"all", "0", {"curl", "avahi daemon", "firefox"}}, // a user's line shows no pid 0
        {"all", "ROOT", {"root"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(view::visibleConnections(all, troubled, c.filter, c.search)), c.expected)
            << c.filter.toStdString() << " / '" << c.search.toStdString() << "'";

    // A search text takes precedence over the filter in these messages. An unknown filter such as
    // "bogus" or the capitalised "Active" falls back to the wording for active connections.
    EXPECT_EQ(view::connectionsEmptyHeadline("all", ""), "Nothing all");
    EXPECT_EQ(view::connectionsEmptyHeadline("bogus", ""), "Nothing established");
    EXPECT_EQ(view::connectionsEmptyHeadline("trouble", ""), "Nothing struggling");
    EXPECT_EQ(view::connectionsEmptyHeadline("all", "zz"), "No match");
    EXPECT_EQ(view::connectionsEmptyMessage("all", "zz"), "No socket matches “zz”.");
    EXPECT_EQ(view::connectionsEmptyMessage("listening", ""),
              "The last sample returned no sockets of this kind.");
    EXPECT_EQ(view::connectionsEmptyMessage("Active", ""), "No established connections in the last sample.");
    EXPECT_EQ(view::protocolLabel(all[2]), "UDP");
    NetworkConnection other = all[2];
    other.proto = ConnectionProtocol::other;
    other.isIPv6 = true;
    EXPECT_EQ(view::protocolLabel(other), "—6");
}

TEST(NetworkTexts, TintsRetransmitLinesAndTooltips) {
    const std::pair<TCPState, core::Tint> states[] = {
        {TCPState::established, core::Tint::green}, {TCPState::listen, core::Tint::blue},       {TCPState::synSent, core::Tint::yellow},
        {TCPState::synReceived, core::Tint::yellow}, {TCPState::timeWait, core::Tint::orange},  {TCPState::closeWait, core::Tint::orange},
        {TCPState::none, core::Tint::secondary},     {TCPState::closed, core::Tint::secondary}, {TCPState::unknown, core::Tint::secondary}};
    for (const auto& [state, tint] : states) EXPECT_EQ(view::stateTint(state), tint);
    // An unmeasured round trip is neutral. The bounds belong to the slower band: 40 is already
    // yellow and 150 already orange.
    EXPECT_EQ(view::roundTripTint(std::nullopt), core::Tint::secondary);
    EXPECT_EQ(view::roundTripTint(39.9), core::Tint::green);
    EXPECT_EQ(view::roundTripTint(40), core::Tint::yellow);
    EXPECT_EQ(view::roundTripTint(149.9), core::Tint::yellow);
    EXPECT_EQ(view::roundTripTint(150), core::Tint::orange);

    NetworkConnection c = conn("curl", 77, ConnectionProtocol::tcp, false, {"10.0.0.2", 5}, {"10.0.0.9", 443},
                               TCPState::established);
    c.bytesOut = 1000;
    struct Retx {
        quint64 retransmitted, sent;
        QString text, tint;
    };
    // The share is taken of the sent bytes: 80 of 1000 is 8.0% and red, while exactly 5.0% is
    // still orange. 1 of 10000 is 0.01%, which would round to 0.0%, so it shows as <0.1%. No
    // retransmission leaves the text empty, and 2000 of 1000 is held at 100%.
    const Retx retx[] = {{80, 1000, "re-tx 8.0%", "red"},     {50, 1000, "re-tx 5.0%", "orange"},
                         {1, 10000, "re-tx <0.1%", "orange"}, {0, 1000, "", "secondary"},
                         {2000, 1000, "re-tx 100.0%", "red"}};
    for (const Retx& r : retx) {
        c.retransmittedBytes = r.retransmitted;
        c.bytesOut = r.sent;
        const QVariantMap row = view::connectionRow(c);
        EXPECT_EQ(row["retransmit"].toString(), r.text);
        EXPECT_EQ(row["retransmitTint"].toString(), r.tint);
    }
    c.retransmittedBytes = 0;
    c.interfaceName = "eth0";
    c.roundTripMillis = 12.5;
    c.duplicateBytes = 0;
    const QStringList lines = view::connectionTooltip(c).split('\n');
    EXPECT_EQ(lines[0], "curl (pid 77)");
    EXPECT_EQ(lines[1], "TCP 10.0.0.2:5 → 10.0.0.9:443");
    EXPECT_EQ(lines[2], "State: Established");
    EXPECT_EQ(lines[3], "Interface: eth0");
    EXPECT_TRUE(lines[4].startsWith("Round trip: "));
    EXPECT_TRUE(lines.last().startsWith("Retransmitted ")); // 0 included; no duplicate line for 0
    EXPECT_EQ(view::connectionRow(c)["endpoints"].toString(), "10.0.0.2:5  →  10.0.0.9:443");

    // Nine connections are cut to five rows; a list under that limit comes back whole.
    QList<NetworkConnection> nine(9, c);
    EXPECT_EQ(view::troubleList(nine).size(), 5);
    EXPECT_EQ(view::troubleList(nine.mid(0, 3)).size(), 3);
    c.bytesOut = 0;
    EXPECT_EQ(view::troubleRow(c)["share"].toString(), "— re-tx");
}

TEST(NetworkTexts, AveragePacketTile) {
    PacketTotals t;
    t.packetsInPerSecond = 2000;
    t.bytesInPerSecond = 3'000'000;
    // 3,000,000 bytes over 2000 packets per second give 1500 B. The outgoing average is worked out
    // separately and is a dash until packets go out; then 600 / 10 gives 60 B.
    EXPECT_EQ(view::averagePacketValue(t), "1500 B");
    EXPECT_EQ(view::averagePacketDetail(t), "This interval · out —");
    t.packetsOutPerSecond = 10;
    t.bytesOutPerSecond = 600;
    EXPECT_EQ(view::averagePacketDetail(t), "This interval · out 60 B");
    // The reset clears the rates, so the value falls back to the lifetime counters, 6000 / 10 =
    // 600 B, and the detail line says so.
    t = {};
    t.packetsIn = 10;
    t.bytesIn = 6000;
    EXPECT_EQ(view::averagePacketValue(t), "600 B");
    EXPECT_EQ(view::averagePacketDetail(t), "Lifetime average — nothing moving right now");
    t = {};
    EXPECT_EQ(view::averagePacketValue(t), "—");
    EXPECT_EQ(view::averagePacketDetail(t), "No packets yet");

    const QVariantList tiles = view::overviewTiles(t, 3, 2, 9, {}, {});
    // The checks below index up to tile 7, so the count must hold first. The three numbers passed
    // in all come out in tile 5.
    ASSERT_EQ(tiles.size(), 8);
    EXPECT_EQ(tiles[5].toMap()["value"].toString(), "3");
    EXPECT_EQ(tiles[5].toMap()["detail"].toString(), "2 listening · 9 tracked");
    EXPECT_EQ(tiles[6].toMap()["detail"].toString(), "No interface has reported one");
    EXPECT_EQ(tiles[6].toMap()["tint"].toString(), "secondary");
    EXPECT_EQ(tiles[7].toMap()["detail"].toString(), "Nothing dropped at the queue");
    t.errorsPerSecond = 1;
    t.dropsPerSecond = 1;
    const QVariantList busy = view::overviewTiles(t, 0, 0, 0, {}, {});
    EXPECT_EQ(busy[6].toMap()["tint"].toString(), "orange");
    EXPECT_EQ(busy[7].toMap()["tint"].toString(), "red");
}

TEST(NetworkTexts, ProcessSearchIdleRuleAndPeak) {
    // "idle" and "holder" both move no bytes, but "holder" has an open socket, and that alone
    // keeps it in the list when idle processes are hidden.
    const QList<core::NetworkProcess> all{proc("curl", 4123, 10), proc("idle", 5, 0, 0),
                                          proc("holder", 7, 0, 1), proc("my app", std::nullopt, 3),
                                          proc("x12y", 9, 1)};
    auto visibleNames = [&](bool hideIdle, const QString& search) {
        QStringList out;
        for (const auto& p : view::visibleProcesses(all, hideIdle, search))
            out << p.name;
        return out;
    };
    EXPECT_EQ(visibleNames(true, ""), (QStringList{"curl", "holder", "my app", "x12y"}));
    EXPECT_EQ(visibleNames(false, "").size(), 5);
    EXPECT_EQ(visibleNames(true, "CUR"), QStringList{"curl"});
    EXPECT_EQ(visibleNames(true, "12"), (QStringList{"curl", "x12y"}));
    EXPECT_EQ(visibleNames(true, " "), QStringList{"my app"});
    // The id of "my app" ends in ".0", so the empty result also shows that the id is not searched.
    EXPECT_EQ(visibleNames(true, "0"), QStringList{}); // no pid: never by digits

    // The peak is at least 1, which keeps it usable as a divisor. A lone rate of 0.5 therefore
    // gives a fraction of 0.5, not 1.
    EXPECT_EQ(view::peak({}), 1);
    const QList<core::NetworkProcess> slow{proc("a", 1, 0.5)};
    EXPECT_EQ(view::peak(slow), 1);
    EXPECT_DOUBLE_EQ(view::processRow(slow[0], view::peak(slow), {})["fraction"].toDouble(), 0.5);
    const QList<core::NetworkProcess> two{proc("a", 1, 1000), proc("b", 2, 250)};
    EXPECT_DOUBLE_EQ(view::processRow(two[1], view::peak(two), {})["fraction"].toDouble(), 0.25);

    core::NetworkProcess p = proc("curl", 4123, 1, 3);
    p.retransmittedBytes = 5;
    EXPECT_EQ(view::processRow(p, 1, {})["retransmit"].toString(), ""); // nothing sent
    EXPECT_TRUE(view::processTooltip(p).contains("\nRetransmitted "));
    EXPECT_TRUE(view::processTooltip(p).contains("\n3 open sockets"));
    EXPECT_EQ(view::processRow(p, 1, {})["socketChip"].toString(), "3 sockets");
    // 1 of 4000 bytes is 0.025% and shows as <0.1%; 300 of 4000, further down, is 7.5% and red.
    p.totalOut = 4000;
    p.retransmittedBytes = 1;
    EXPECT_EQ(view::processRow(p, 1, {})["retransmit"].toString(), "re-tx <0.1%");
    EXPECT_EQ(view::processRow(p, 1, {})["retransmitTint"].toString(), "orange");
    p.retransmittedBytes = 300;
    EXPECT_EQ(view::processRow(p, 1, {})["retransmit"].toString(), "re-tx 7.5%");
    EXPECT_EQ(view::processRow(p, 1, {})["retransmitTint"].toString(), "red");
    p.connectionCount = 1;
    EXPECT_EQ(view::processRow(p, 1, {})["socketChip"].toString(), "1 socket");
    p.interfaceNames = {"eth0", "wg0"};
    EXPECT_EQ(view::processRow(p, 1, {})["interfaces"].toString(), "eth0, wg0");
    // Without a pid both the row and the tooltip leave it out instead of showing 0.
    p.pid.reset();
    EXPECT_EQ(view::processRow(p, 1, {})["pidText"].toString(), "");
    EXPECT_FALSE(view::processTooltip(p).contains("pid "));
    EXPECT_EQ(view::processRow(p, 1, {})["roundTrip"].toString(), "—");

    EXPECT_EQ(view::processesEmptyHeadline(""), "No traffic");
    EXPECT_EQ(view::processesEmptyMessage(""), "No process moved bytes in the last sample.");
    EXPECT_EQ(view::processesEmptyHeadline("zz"), "No match");
    EXPECT_EQ(view::processesEmptyMessage("zz"), "No process matches “zz”.");
}
