/*
 * Drives PacketMonitor over fake link counters, a fake device table and a clock that the tests
 * advance by hand. The usual path is to set the counters, advance the clock and call sample(),
 * which turns the differences into rates, histories, totals and display names. The monitor keeps
 * counters between samples, so an expected rate depends on the steps before it. The name table
 * test needs no monitor, and the live test at the end runs without the fakes.
 */
#include "network/PacketMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLinkStats.h"

#include <gtest/gtest.h>

using namespace kestrova;
using network::InterfaceKind;
using network::PacketMonitor;
using platform::LinkCounters;
using platform::LinkKindHint;

namespace {

LinkCounters link(const char* name, quint64 packets, quint64 bytes, LinkKindHint hint = LinkKindHint::none) {
    LinkCounters c;
    c.name = name;
    c.packetsIn = packets;
    c.packetsOut = packets;
    c.bytesIn = bytes;
    c.bytesOut = bytes / 2;
    c.mtu = 1500;
    c.kindHint = hint;
    return c;
}

struct Fixture : ::testing::Test {
    std::shared_ptr<platform::fake::FakeLinkStats> stats = std::make_shared<platform::fake::FakeLinkStats>();
    std::shared_ptr<platform::fake::FakeLinkDevices> devices = std::make_shared<platform::fake::FakeLinkDevices>();
    std::shared_ptr<platform::fake::FakeClock> clock = std::make_shared<platform::fake::FakeClock>();
    platform::ScopedPort<platform::LinkStats> p1{stats};
    platform::ScopedPort<platform::LinkDevices> p2{devices};
    platform::ScopedPort<platform::Clock> p3{clock};
    // Members are built in declaration order and destroyed in reverse, so the monitor comes up
    // after the three ports have been given the fakes and goes away before they are released.
    PacketMonitor monitor;

    const network::NetworkInterfaceSample* find(const QString& name) {
        for (const auto& s : monitor.interfaces())
            if (s.name == name) return &s;
        return nullptr;
    }
};

} // namespace

TEST_F(Fixture, RatesTotalsAndExclusions) {
    stats->links = {link("lo", 10, 1000, LinkKindHint::loopback), link("wlp2s0", 100, 5000000, LinkKindHint::wifi),
                    link("enp3s0", 0, 0), link("wg0", 0, 0, LinkKindHint::vpn),
                    link("veth1", 4, 400, LinkKindHint::internalBus), link("ap1", 1, 10)};
    stats->addressTable = {{"wlp2s0", {"192.168.1.5", "fe80::1%wlp2s0"}}};
    monitor.sample();
    ASSERT_EQ(monitor.interfaces().size(), 6);
    for (const auto& s : monitor.interfaces()) EXPECT_EQ(s.bytesInPerSecond, 0) << s.name.toStdString();
    EXPECT_EQ(monitor.packetsInHistory(), QList<double>{0});
    EXPECT_EQ(monitor.totals().bytesIn, 5000010u); // Wi-Fi, Ethernet and the hotspot
    EXPECT_EQ(monitor.excludedNames(), (QStringList{"lo", "veth1"})); // the idle tunnel is not named
    EXPECT_EQ(find("wlp2s0")->addresses, (QStringList{"192.168.1.5", "fe80::1%wlp2s0"}));
    EXPECT_EQ(find("enp3s0")->kind, InterfaceKind::ethernet); // no hint: the name rule
    EXPECT_EQ(find("ap1")->kind, InterfaceKind::hotspot);

    // Over 2 s, 2,000,000 more bytes give 1,000,000 per second and 300 more packets give 150. The
    // fallen counter on veth1 must read as a rate of 0, since an unsigned 1 - 4 would wrap to a
    // huge number.
    clock->advance(2);
    stats->links[1].bytesIn += 2000000;
    stats->links[1].packetsIn += 300;
    stats->links[0].bytesIn += 999999; // loopback traffic stays out of the totals
    stats->links[4].packetsIn = 1;     // a counter that fell
    monitor.sample();
    const auto* wifi = find("wlp2s0");
    EXPECT_DOUBLE_EQ(wifi->bytesInPerSecond, 1000000);
    EXPECT_DOUBLE_EQ(wifi->packetsInPerSecond, 150);
    EXPECT_EQ(find("veth1")->packetsInPerSecond, 0);
    EXPECT_DOUBLE_EQ(monitor.totals().bytesInPerSecond, 1000000);
    EXPECT_DOUBLE_EQ(monitor.totals().packetsInPerSecond, 150);
    EXPECT_EQ(monitor.interfaces().front().name, "wlp2s0"); // the busiest first
    EXPECT_EQ(wifi->packetsInHistory, (QList<double>{0, 150}));
    EXPECT_EQ(monitor.packetsInHistory(), (QList<double>{0, 150}));
}

TEST_F(Fixture, OrderPruningAndCaps) {
    stats->links = {link("b0", 0, 0), link("a0", 0, 0), link("c0", 5, 5)};
    monitor.sample();
    QStringList order;
    for (const auto& s : monitor.interfaces()) order << s.name;
    EXPECT_EQ(order, (QStringList{"c0", "a0", "b0"})); // equal rates: the one with traffic, then by name

    // With the first sample this makes 62 entries, so a cap of 60 drops the two oldest: the
    // initial 0 and one of the 1s.
    for (int i = 0; i < 61; ++i) {
        clock->advance(1);
        stats->links[2].packetsIn += 1;
        monitor.sample();
    }
    EXPECT_EQ(monitor.packetsInHistory().size(), 60);
    EXPECT_EQ(find("c0")->packetsInHistory.size(), 60);
    EXPECT_EQ(monitor.packetsInHistory().front(), 1); // the first sample's 0 has gone

    // An interface that leaves and comes back starts afresh.
    stats->links.pop_back();
    // a0 and b0 are still reported, so this counts as a good read and c0 is removed; an empty read
    // would leave the list untouched.
    clock->advance(1);
    monitor.sample();
    EXPECT_EQ(find("c0"), nullptr);
    stats->links.push_back(link("c0", 500, 500));
    clock->advance(1);
    monitor.sample();
    // c0 had reached 5 + 61 = 66 packets before it left. Measured against that, 500 would give a
    // positive rate, so the 0 shows that its counters were forgotten.
    EXPECT_EQ(find("c0")->packetsInPerSecond, 0);
    EXPECT_EQ(find("c0")->packetsInHistory, QList<double>{0});
}

TEST_F(Fixture, EmptyReadChangesOnlyTheError) {
    stats->links = {link("eth0", 10, 100)};
    monitor.sample();
    const auto before = monitor.interfaces();
    stats->links.clear();
    clock->advance(2);
    monitor.sample();
    EXPECT_EQ(monitor.lastError(), QStringLiteral("No network interfaces reported counters."));
    EXPECT_EQ(monitor.interfaces(), before);
    EXPECT_EQ(monitor.packetsInHistory().size(), 1);

    // The next good read measures against the counters from before the gap.
    stats->links = {link("eth0", 30, 100)};
    // 20 more packets over 2 + 2 = 4 s give 5 per second. Had the empty read moved the time mark,
    // the same 20 would be spread over 2 s and give 10.
    clock->advance(2);
    monitor.sample();
    EXPECT_FALSE(monitor.lastError());
    EXPECT_DOUBLE_EQ(monitor.interfaces().front().packetsInPerSecond, 5);
}

TEST_F(Fixture, DisplayNamesAreThrottledAndFallBack) {
    stats->links = {link("lo", 0, 0, LinkKindHint::loopback), link("tun0", 0, 0, LinkKindHint::vpn),
                    link("veth0", 0, 0, LinkKindHint::internalBus), link("wlp2s0", 0, 0, LinkKindHint::wifi)};
    // Only the Wi-Fi link has an entry; the others get a name made from their kind, with the
    // interface name in brackets except for loopback. The speed of 866.7 Mb/s is rounded to 867.
    devices->table = {{"wlp2s0", {"Wi-Fi", 866700000}}};
    monitor.sample();
    EXPECT_EQ(find("wlp2s0")->displayName, "Wi-Fi");
    EXPECT_EQ(find("wlp2s0")->linkSpeedBitsPerSecond, 866700000u);
    EXPECT_EQ(find("wlp2s0")->linkSpeedText(), QStringLiteral("867 Mb/s"));
    EXPECT_EQ(find("lo")->displayName, "Loopback");
    EXPECT_EQ(find("tun0")->displayName, "VPN tunnel (tun0)");
    EXPECT_EQ(find("veth0")->displayName, "Internal link (veth0)");
    // 14 steps of 2 s reach 28 s, still inside the wait, so the count must not move. The step
    // after them reaches 30 s and allows exactly one more refresh.
    const int asked = devices->refreshes;

    // The unnamed tunnel asks again only after 30 s.
    for (int i = 0; i < 14; ++i) {
        clock->advance(2);
        monitor.sample();
    }
    EXPECT_EQ(devices->refreshes, asked);
    devices->table["tun0"] = {"WireGuard", 0};
    clock->advance(2);
    monitor.sample();
    EXPECT_EQ(devices->refreshes, asked + 1);
    EXPECT_EQ(find("tun0")->displayName, "WireGuard");

    // A later lookup that no longer knows a name keeps the one learnt.
    devices->table.clear();
    clock->advance(60);
    monitor.sample();
    EXPECT_EQ(find("wlp2s0")->displayName, "Wi-Fi");
}

TEST_F(Fixture, NamesOfGoneInterfacesAreBounded) {
    // A churn of short-lived links, each named once, keeps at most 256 names beyond the present ones.
    for (int i = 0; i < 400; ++i) {
        const std::string name = "veth" + std::to_string(i);
        stats->links = {link(name.c_str(), 0, 0)};
        devices->table = {{name, {"Virtual Ethernet", 0}}};
        // 31 s is past the 30 s wait between lookups, so each new link is named in the same sample
        // that first shows it.
        clock->advance(31);
        monitor.sample();
        EXPECT_EQ(find(QString::fromStdString(name))->displayName, "Virtual Ethernet");
    }
    stats->links = {link("veth0", 0, 0)};
    devices->table.clear();
    clock->advance(31);
    monitor.sample();
    EXPECT_EQ(find("veth0")->displayName, "veth0"); // long forgotten
    stats->links = {link("veth399", 0, 0)};
    // The clock has not moved and the device table is empty, so the name can only come from what
    // the monitor remembered.
    monitor.sample();
    EXPECT_EQ(find("veth399")->displayName, "Virtual Ethernet");
}

TEST_F(Fixture, TotalsSaturate) {
    // Plain unsigned sums would wrap to 3 packets and 4 bytes; the totals stop at the largest
    // value instead.
    stats->links = {link("eth0", UINT64_MAX - 1, UINT64_MAX), link("eth1", 5, 5)};
    monitor.sample();
    EXPECT_EQ(monitor.totals().packetsIn, UINT64_MAX);
    EXPECT_EQ(monitor.totals().bytesIn, UINT64_MAX);
}

TEST(InterfaceKind, ForBSDNameTable) {
    // Case matters, and so does the number: lo0 is loopback but lo1 is not, en0 is Wi-Fi while en5
    // is Ethernet.
    const std::pair<const char*, InterfaceKind> cases[] = {
        {"lo0", InterfaceKind::loopback},   {"lo1", InterfaceKind::other},   {"lo", InterfaceKind::other},
        {"llw0", InterfaceKind::awdl},      {"awdl0", InterfaceKind::awdl},  {"utun3", InterfaceKind::vpn},
        {"bridge100", InterfaceKind::bridge}, {"ap1", InterfaceKind::hotspot}, {"en0", InterfaceKind::wifi},
        {"en5", InterfaceKind::ethernet},   {"anpi0", InterfaceKind::internalBus}, {"EN0", InterfaceKind::other},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(network::interface_kind::forBSDName(QString::fromLatin1(name)), kind) << name;
    EXPECT_EQ(network::interface_kind::rawValue(InterfaceKind::internalBus), "internalBus");
    EXPECT_EQ(network::interface_kind::label(InterfaceKind::vpn), "VPN tunnel");
}

TEST_F(Fixture, StartSamplesAtOnceAndStopKeepsTheCounters) {
    stats->links = {link("eth0", 10, 100)};
    monitor.start(2);
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.interfaces().size(), 1);
    EXPECT_GE(devices->refreshes, 1); // names are asked for before the first lookup needs them
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    // After a stop the first rates cover the whole gap since the last sample.
    stats->links = {link("eth0", 70, 100)};
    // The counter rose from 10 to 70 over these 6 s, and start() measures against the sample taken
    // before stop(): 60 / 6 = 10.
    clock->advance(6);
    monitor.start(2);
    EXPECT_DOUBLE_EQ(monitor.interfaces().front().packetsInPerSecond, 10);
    monitor.stop();
}

TEST(PacketMonitorLive, LoopbackIsListedAndLeftOutOfTheTotals) {
    PacketMonitor monitor;
    monitor.sample();
    ASSERT_FALSE(monitor.lastError());
    const auto lo = std::find_if(monitor.interfaces().begin(), monitor.interfaces().end(),
                                 [](const auto& s) { return s.name == "lo"; });
    ASSERT_NE(lo, monitor.interfaces().end());
    EXPECT_EQ(lo->kind, InterfaceKind::loopback);
    EXPECT_EQ(lo->displayName, "Loopback");
    EXPECT_TRUE(lo->addresses.contains("127.0.0.1"));
    // An excluded interface is named only once it has traffic, so a loopback that has carried
    // nothing yet is not expected in the list.
    if (lo->packetsIn + lo->packetsOut > 0) {
        EXPECT_TRUE(monitor.excludedNames().contains("lo"));
    }
}
