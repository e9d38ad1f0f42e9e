/*
 * Pins down the small value types of the network code: state and interface-kind lookups, endpoint
 * texts, link speeds, retransmit shares and packet totals. Most tests run a table of inputs
 * against expected results and need no system access. The last test walks Qt's meta-object data
 * for the enums, so a new enumerator without a matching raw name, or missing from a list that is
 * checked here, is noticed.
 */
#include "network/ConnectionProtocol.h"
#include "network/Endpoint.h"
#include "network/InterfaceKind.h"
#include "network/NetworkConnection.h"
#include "network/NetworkInterfaceSample.h"
#include "network/PacketTotals.h"
#include "network/TCPState.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

using namespace kestrova::network;

// Spaces and tabs around the word are trimmed, and letter case and underscores do not count, so
// "SynSent" and "SYN_RCVD" both match. Both numbered FIN-WAIT states fold into finWait. Blank text
// means there is no state, while a word that is not recognised gives unknown.
TEST(TCPState, ParsesTheStateColumn) {
    const struct {
        QString text;
        TCPState state;
    } cases[] = {
        {"  ESTABLISHED\t", TCPState::established},
        {"", TCPState::none},
        {" \t ", TCPState::none},
        {"Listen", TCPState::listen},
        {"SynSent", TCPState::synSent},
        {"SYN_RCVD", TCPState::synReceived},
        {"FinWait1", TCPState::finWait},
        {"fin_wait_2", TCPState::finWait},
        {"fin_wait", TCPState::unknown}, // no digit: not in the table
        {"CloseWait", TCPState::closeWait},
        {"TimeWait", TCPState::timeWait},
        {"LastAck", TCPState::lastAck},
        {"close", TCPState::closed},
        {"Closing", TCPState::closing},
        {"established\n", TCPState::unknown}, // line breaks are not trimmed
        {"bogus", TCPState::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(tcp_state::parse(c.text), c.state) << c.text.toStdString();
}

// Labels are for display and cannot be mapped back: finWait and closing share "Closing". The raw
// value keeps the states apart.
TEST(TCPState, LabelsAndRawValues) {
    EXPECT_EQ(tcp_state::label(TCPState::finWait), "Closing");
    EXPECT_EQ(tcp_state::label(TCPState::closing), "Closing");
    EXPECT_EQ(tcp_state::label(TCPState::none), QStringLiteral("—"));
    EXPECT_EQ(tcp_state::label(TCPState::listen), "Listening");
    EXPECT_EQ(tcp_state::label(TCPState::synReceived), "Handshaking");
    EXPECT_EQ(tcp_state::rawValue(TCPState::synReceived), "synReceived");
}

TEST(InterfaceKind, FromBSDName) {
    // Matching respects letter case, so "EN0" is other. Some names must match in full: "lo0" is
    // loopback but "lo1" is not, and "en0" is wifi while "en5" is ethernet. Others go by their
    // beginning, as "utun3" and "bridge100" do, and "llw0" is grouped with awdl.
    const struct {
        QString name;
        InterfaceKind kind;
    } cases[] = {
        {"lo0", InterfaceKind::loopback},  {"lo1", InterfaceKind::other},     {"llw0", InterfaceKind::awdl},
        {"awdl0", InterfaceKind::awdl},    {"utun3", InterfaceKind::vpn},     {"ipsec0", InterfaceKind::vpn},
        {"bridge100", InterfaceKind::bridge}, {"ap1", InterfaceKind::hotspot}, {"en0", InterfaceKind::wifi},
        {"en5", InterfaceKind::ethernet},  {"anpi0", InterfaceKind::internalBus}, {"EN0", InterfaceKind::other},
        {"lo", InterfaceKind::other},      {"", InterfaceKind::other},
    };
    for (const auto& c : cases) EXPECT_EQ(interface_kind::forBSDName(c.name), c.kind) << c.name.toStdString();
    // Every kind has a label and a symbol; the rule never gives thunderbolt, the tables still name it.
    for (InterfaceKind k : allInterfaceKinds) {
        EXPECT_FALSE(interface_kind::label(k).isEmpty());
        EXPECT_FALSE(interface_kind::symbol(k).isEmpty());
    }
    EXPECT_EQ(interface_kind::label(InterfaceKind::vpn), "VPN tunnel");
    EXPECT_EQ(interface_kind::symbol(InterfaceKind::thunderbolt), "bolt.horizontal");
}

TEST(Endpoint, DisplayAndEquality) {
    // An empty host is shown as "*". An IPv6 host gets brackets even without a port, because its
    // own colons would otherwise run into the one before the port.
    EXPECT_EQ((Endpoint{"", std::nullopt}).display(), "*");
    EXPECT_EQ((Endpoint{"*", 443}).display(), "*:443");
    EXPECT_EQ((Endpoint{"10.0.0.2", 53}).display(), "10.0.0.2:53");
    EXPECT_EQ((Endpoint{"::1", std::nullopt}).display(), "[::1]");
    EXPECT_EQ((Endpoint{"fe80::1", 443}).display(), "[fe80::1]:443");
    // An absent port is not port 0.
    EXPECT_NE((Endpoint{"10.0.0.2", std::nullopt}), (Endpoint{"10.0.0.2", 0}));
    // Unequal values may legally share a hash, so this asks for more than equality does: whether a
    // port is present has to enter the hash, not just its number.
    EXPECT_NE(qHash(Endpoint{"10.0.0.2", std::nullopt}), qHash(Endpoint{"10.0.0.2", 0}));
    EXPECT_EQ((Endpoint{"10.0.0.2", 0}), (Endpoint{"10.0.0.2", 0}));
}

TEST(NetworkInterfaceSample, LinkSpeedText) {
    // A speed of 0 means unknown and gives no text. Gigabits keep one decimal and megabits none,
    // so 866.7 reads 867. The unit is picked from the unrounded value, which is how 999.9 becomes
    // "1000 Mb/s" and not "1.0 Gb/s".
    const struct {
        quint64 bits;
        std::optional<QString> text;
    } cases[] = {
        {0, std::nullopt},
        {1'000'000'000, QString("1.0 Gb/s")},
        {866'700'000, QString("867 Mb/s")},
        {999'900'000, QString("1000 Mb/s")}, // below 1000 Mb/s before rounding
        {2'500'000'000, QString("2.5 Gb/s")},
        {10'000'000, QString("10 Mb/s")},
    };
    // The failure message prints the raw bit rate, since a wrong text alone would not tell which
    // row it came from.
    for (const auto& c : cases) {
        NetworkInterfaceSample s;
        s.linkSpeedBitsPerSecond = c.bits;
        EXPECT_EQ(s.linkSpeedText(), c.text) << c.bits;
    }
}

TEST(NetworkConnection, RetransmitShare) {
    NetworkConnection c;
    c.bytesOut = 1000;
    EXPECT_EQ(c.retransmitShare(), 0); // no count
    c.retransmittedBytes = 20;
    // 20 of 1000 bytes sent is 0.02.
    EXPECT_DOUBLE_EQ(c.retransmitShare(), 0.02);
    c.retransmittedBytes = 300;
    c.bytesOut = 100;
    // 300 bytes resent against 100 sent would be 3, so the share is held at 1.
    EXPECT_EQ(c.retransmitShare(), 1); // capped
    c.bytesOut = 0;
    // With nothing sent the share is 0, even though 300 retransmitted bytes are still set; this
    // avoids a division by zero.
    EXPECT_EQ(c.retransmitShare(), 0);
}

TEST(PacketTotals, ZeroIsAllZero) {
    EXPECT_EQ(PacketTotals::zero, PacketTotals{});
    PacketTotals t;
    // Changing one counter is enough to break equality with zero.
    t.drops = 1;
    EXPECT_NE(t, PacketTotals::zero);
}

TEST(NetworkEnums, RawValuesAreTheCaseNames) {
    const QMetaEnum protocols = QMetaEnum::fromType<ConnectionProtocol>();
    // The hand-written list must be as long as the enum, so an enumerator added to one and not the
    // other fails here.
    ASSERT_EQ(protocols.keyCount(), static_cast<int>(allConnectionProtocols.size()));
    for (int i = 0; i < protocols.keyCount(); ++i)
        EXPECT_EQ(rawValue(static_cast<ConnectionProtocol>(protocols.value(i))), protocols.key(i));
    const QMetaEnum states = QMetaEnum::fromType<TCPState>();
    for (int i = 0; i < states.keyCount(); ++i)
        EXPECT_EQ(tcp_state::rawValue(static_cast<TCPState>(states.value(i))), states.key(i));
    // For interface kinds the order matters too: the list must follow the enum's declaration order
    // entry by entry, not just have the same length.
    const QMetaEnum kinds = QMetaEnum::fromType<InterfaceKind>();
    ASSERT_EQ(kinds.keyCount(), static_cast<int>(allInterfaceKinds.size()));
    for (int i = 0; i < kinds.keyCount(); ++i) {
        EXPECT_EQ(interface_kind::rawValue(static_cast<InterfaceKind>(kinds.value(i))), kinds.key(i));
        EXPECT_EQ(allInterfaceKinds[static_cast<size_t>(i)], static_cast<InterfaceKind>(kinds.value(i)));
    }
}
