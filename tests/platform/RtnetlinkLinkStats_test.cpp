/*
 * Checks the rtnetlink link reader first on bytes built in memory, then on fixture text, then
 * against a running kernel. For the byte tests, a small builder lays netlink messages end to end,
 * and a helper feeds them through the message walker and the link parser, collecting the links
 * that parse. The live tests take a reading between two runs of `ip` and expect each compared
 * counter to lie between them. One test needs links of its own making, so another starts this same
 * binary again inside a fresh user and network namespace, with an environment variable telling the
 * two runs apart.
 */
#include "platform/linux/Netlink.h"
#include "platform/linux/RtnetlinkLinkStats.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace kestrova::platform;
using kestrova::platform::linux_::NetlinkWalk;
using kestrova::platform::linux_::RtnetlinkLinkStats;

namespace {

// Hand-built rtnetlink replies.
struct Buffer {
    std::vector<unsigned char> bytes;
    // Returns an offset rather than a pointer, because later appends may reallocate the vector.
    // The message length stays 0 until end() is called with that offset.
    size_t begin(quint16 type, quint32 seq) {
        const size_t at = bytes.size();
        nlmsghdr h{};
        h.nlmsg_type = type;
        h.nlmsg_seq = seq;
        append(&h, sizeof h);
        return at;
    }
    void append(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    }
    // Rounds the size of the whole buffer, which also aligns the current message because each one
    // starts on a 4-byte boundary. The added bytes are zero.
    void pad() { bytes.resize(NLMSG_ALIGN(bytes.size())); }
    void attribute(quint16 type, const void* p, size_t n) {
        // The attribute length counts header and payload but not the padding: "eth0" with its
        // terminator gives 4 + 5 = 9, while the buffer grows by 12.
        rtattr a{static_cast<unsigned short>(RTA_LENGTH(n)), type};
        append(&a, sizeof a);
        append(p, n);
        pad();
    }
    // Call this after the last attribute, since the length is whatever has been appended since
    // `at`. It overwrites the first four bytes of the message, where nlmsghdr keeps nlmsg_len.
    void end(size_t at) {
        const quint32 len = static_cast<quint32>(bytes.size() - at);
        std::memcpy(bytes.data() + at, &len, sizeof len);
    }
    void link(quint32 seq, const char* name, quint64 rxBytes, unsigned type = ARPHRD_ETHER, const char* kind = nullptr) {
        const size_t at = begin(RTM_NEWLINK, seq);
        ifinfomsg info{};
        info.ifi_type = static_cast<unsigned short>(type);
        append(&info, sizeof info);
        attribute(IFLA_IFNAME, name, std::strlen(name) + 1);
        const quint32 mtu = 1500;
        attribute(IFLA_MTU, &mtu, sizeof mtu);
        rtnl_link_stats64 s{};
        s.rx_bytes = rxBytes;
        // The counters differ from one another, so a parser that mixes up two fields gives a wrong
        // number in the test.
        s.rx_packets = 7;
        s.tx_errors = 2;
        s.rx_dropped = 3;
        s.collisions = 1;
        attribute(IFLA_STATS64, &s, sizeof s);
        if (kind) {
            // The kind is nested: an IFLA_INFO_KIND attribute forms the payload of IFLA_LINKINFO.
            // For "veth" the inner length is written as 9 before the resize pads it to 12, and the
            // outer attribute then records 16.
            std::vector<unsigned char> inner(RTA_LENGTH(std::strlen(kind) + 1));
            rtattr a{static_cast<unsigned short>(inner.size()), IFLA_INFO_KIND};
            std::memcpy(inner.data(), &a, sizeof a);
            std::memcpy(inner.data() + sizeof a, kind, std::strlen(kind) + 1);
            inner.resize(RTA_ALIGN(inner.size()));
            attribute(IFLA_LINKINFO, inner.data(), inner.size());
        }
        end(at);
    }
    void done(quint32 seq) { end(begin(NLMSG_DONE, seq)); }
    void error(quint32 seq, int err) {
        const size_t at = begin(NLMSG_ERROR, seq);
        nlmsgerr e{};
        // Netlink carries errno values negated, so EPERM travels as -1 and the walker is expected
        // to hand back the positive number.
        e.error = -err;
        append(&e, sizeof e);
        end(at);
    }
};

struct Walked {
    NetlinkWalk result;
    int error = 0;
    std::vector<LinkCounters> links;
};

// The callback returns true even when the parser refuses a message, so an unusable link is left
// out without ending the walk. The default sequence number matches the one the tests give their
// own replies.
Walked walk(const std::vector<unsigned char>& bytes, quint32 seq = 5) {
    Walked w;
    w.result = linux_::walkNetlinkMessages(bytes.data(), bytes.size(), seq, [&](const nlmsghdr& m) {
        LinkCounters c;
        if (RtnetlinkLinkStats::parseLinkMessage(m, c)) w.links.push_back(c);
        return true;
    }, w.error);
    return w;
}

} // namespace

TEST(RtnetlinkWalk, GoodDumpGivesEveryLinkWithItsKind) {
    Buffer b;
    b.link(5, "lo", 100, ARPHRD_LOOPBACK);
    b.link(4, "stale0", 1); // a reply to an earlier request is not ours
    b.link(5, "veth0", UINT64_MAX, ARPHRD_ETHER, "veth");
    b.link(5, "br0", 1, ARPHRD_ETHER, "bridge");
    b.link(5, "wg0", 1, ARPHRD_NONE, "wireguard");
    b.link(5, "eth0", 1);
    b.done(5);
    const auto w = walk(b.bytes);
    EXPECT_EQ(w.result, NetlinkWalk::done);
    // Six links go in and five come out. The stale one leaves no gap, so veth0 is at index 1.
    ASSERT_EQ(w.links.size(), 5u);
    EXPECT_EQ(w.links[0].kindHint, LinkKindHint::loopback);
    EXPECT_EQ(w.links[1].name, "veth0");
    EXPECT_EQ(w.links[1].bytesIn, UINT64_MAX); // the top of the range passes unchanged
    EXPECT_EQ(w.links[1].kindHint, LinkKindHint::internalBus);
    EXPECT_EQ(w.links[2].kindHint, LinkKindHint::bridge);
    EXPECT_EQ(w.links[3].kindHint, LinkKindHint::vpn);
    // The message alone gives Ethernet framing and no kind, which is not enough to call the link a
    // wired adapter. The readAll() tests expect `ethernet` only where sysfs also shows a device.
    EXPECT_EQ(w.links[4].kindHint, LinkKindHint::none);
    const LinkCounters& eth = w.links[4];
    EXPECT_EQ(eth.mtu, 1500u);
    EXPECT_EQ(eth.packetsIn, 7u);
    EXPECT_EQ(eth.errorsOut, 2u);
    EXPECT_EQ(eth.drops, 3u);
    EXPECT_EQ(eth.collisions, 1u);
    EXPECT_EQ(eth.multicastOut, 0u);
}

TEST(RtnetlinkWalk, DamageEndsTheWalkKeepingWhatCameBefore) {
    Buffer good;
    good.link(5, "eth0", 1);
    const size_t firstEnd = good.bytes.size();
    good.link(5, "eth1", 2);

    // Cut inside the second message.
    auto truncated = good.bytes;
    // Twenty bytes hold the 16-byte netlink header and 4 bytes of ifinfomsg, so the header is
    // readable but promises more than the buffer has left.
    truncated.resize(firstEnd + 20);
    auto w = walk(truncated);
    EXPECT_EQ(w.result, NetlinkWalk::failed);
    EXPECT_EQ(w.error, EBADMSG);
    ASSERT_EQ(w.links.size(), 1u);

    // A zero message length.
    auto zero = good.bytes;
    // These four bytes are nlmsg_len. A walker that stepped forward by a length of 0 would stay on
    // this message forever.
    std::memset(zero.data() + firstEnd, 0, 4);
    w = walk(zero);
    EXPECT_EQ(w.result, NetlinkWalk::failed);
    EXPECT_EQ(w.links.size(), 1u);

    // A zero-length attribute inside the second message: its name came first, so the record stands
    // with the fields read before the damage.
    Buffer attr;
    const size_t at = attr.begin(RTM_NEWLINK, 5);
    ifinfomsg info{};
    attr.append(&info, sizeof info);
    attr.attribute(IFLA_IFNAME, "eth2", 5);
    // A length of 0 is less than the attribute's own 4-byte header. The enclosing message still
    // gets a correct length from end(), so the damage is confined to the attribute list.
    rtattr broken{0, IFLA_MTU};
    attr.append(&broken, sizeof broken);
    attr.end(at);
    w = walk(attr.bytes);
    ASSERT_EQ(w.links.size(), 1u);
    EXPECT_EQ(w.links[0].name, "eth2");
    EXPECT_EQ(w.links[0].mtu, 0u);

    // A kernel error.
    Buffer error;
    error.link(5, "eth0", 1);
    error.error(5, EPERM);
    w = walk(error.bytes);
    EXPECT_EQ(w.result, NetlinkWalk::failed);
    EXPECT_EQ(w.error, EPERM);
    EXPECT_EQ(w.links.size(), 1u);

    // A message with no name and one too short for its header are skipped or refused, never read past.
    Buffer nameless;
    const size_t n = nameless.begin(RTM_NEWLINK, 5);
    nameless.append(&info, sizeof info);
    nameless.end(n);
    // The length of 16 is valid for a netlink message, so the parser itself has to check that an
    // ifinfomsg fits before reading one.
    nameless.end(nameless.begin(RTM_NEWLINK, 5)); // header only, no ifinfomsg
    nameless.done(5);
    w = walk(nameless.bytes);
    EXPECT_EQ(w.result, NetlinkWalk::done);
    EXPECT_TRUE(w.links.empty());
}

TEST(RtnetlinkLinkStats, TextFallbackReadsProcNetDevAndSysfs) {
    RtnetlinkLinkStats reader(kestrova::test::fixture("net-procdev"), false);
    const auto links = reader.readAll();
    ASSERT_EQ(links.size(), 6u); // the damaged line is skipped
    EXPECT_EQ(links[0].name, "lo");
    EXPECT_EQ(links[0].kindHint, LinkKindHint::loopback);
    EXPECT_EQ(links[0].mtu, 65536u);
    EXPECT_EQ(links[0].bytesIn, 123456u);
    const auto& eth = links[1];
    // The largest 64-bit value has to survive the conversion from decimal text, which a signed
    // parse could not do.
    EXPECT_EQ(eth.bytesIn, UINT64_MAX);
    EXPECT_EQ(eth.packetsIn, 2000u);
    EXPECT_EQ(eth.errorsIn, 3u);
    EXPECT_EQ(eth.drops, 4u);
    EXPECT_EQ(eth.multicastIn, 55u);
    EXPECT_EQ(eth.bytesOut, 9000u);
    EXPECT_EQ(eth.packetsOut, 80u);
    EXPECT_EQ(eth.errorsOut, 1u);
    EXPECT_EQ(eth.collisions, 7u);
    // Sysfs states speed in megabits per second, and the record holds bits per second: 1000
    // becomes 1,000,000,000.
    EXPECT_EQ(eth.linkSpeed, 1000000000u);
    EXPECT_EQ(eth.kindHint, LinkKindHint::ethernet); // Ethernet framing with a device behind it
    EXPECT_EQ(links[2].kindHint, LinkKindHint::bridge);
    EXPECT_EQ(links[3].kindHint, LinkKindHint::vpn);
    EXPECT_EQ(links[4].kindHint, LinkKindHint::wifi);
    EXPECT_EQ(links[4].linkSpeed, 0u); // -1: unknown
    EXPECT_EQ(links[5].name, "ifb0");
    EXPECT_EQ(links[5].kindHint, LinkKindHint::none); // Ethernet framing, but no device: software

    EXPECT_TRUE(RtnetlinkLinkStats(kestrova::test::fixture("missing"), false).readAll().empty());
}

namespace {

// Gives an empty array when `ip` is missing, fails, takes over ten seconds or prints something
// that is not JSON. The size checks in expectAgreesWithIp then fail, provided the reader found
// links.
QJsonArray ipLinks() {
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("-s"), QStringLiteral("-j"), QStringLiteral("link")});
    if (!ip.waitForFinished(10000) || ip.exitCode() != 0) return {};
    return QJsonDocument::fromJson(ip.readAllStandardOutput()).array();
}

// Each link that `ip` lists agrees with ours: same order and MTU, and every counter between `ip`'s
// reading just before ours and its reading just after, since other traffic may run meanwhile.
void expectAgreesWithIp(const std::vector<LinkCounters>& ours, const QJsonArray& before, const QJsonArray& after) {
    // Both sizes are asserted before the loop, because one index is used for all three lists.
    ASSERT_EQ(ours.size(), static_cast<size_t>(before.size()));
    ASSERT_EQ(ours.size(), static_cast<size_t>(after.size()));
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QJsonObject early = before[i].toObject(), late = after[i].toObject();
        const auto& mine = ours[static_cast<size_t>(i)];
        SCOPED_TRACE(mine.name);
        EXPECT_EQ(QString::fromStdString(mine.name), late["ifname"].toString());
        EXPECT_EQ(mine.mtu, static_cast<quint32>(late["mtu"].toInteger()));
        // With 1000 before and 1500 after, a reading of 1200 passes. A field absent from the JSON
        // reads as 0, so a nonzero value then fails the upper bound.
        const auto between = [&](quint64 value, const char* direction, const char* field) {
            const auto at = [&](const QJsonObject& link) {
                return static_cast<quint64>(link["stats64"][direction][field].toInteger());
            };
            EXPECT_LE(at(early), value) << direction << " " << field;
            EXPECT_LE(value, at(late)) << direction << " " << field;
        };
        between(mine.bytesIn, "rx", "bytes");
        between(mine.packetsOut, "tx", "packets");
        between(mine.errorsIn, "rx", "errors");
        between(mine.drops, "rx", "dropped");
    }
}

} // namespace

TEST(RtnetlinkLinkStats, LiveAgreesWithIp) {
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) GTEST_SKIP() << "no ip(8)";
    RtnetlinkLinkStats reader;
    const auto before = ipLinks();
    // This reading must stay between the two `ip` calls, or the bounds no longer hold on a busy
    // link.
    const auto ours = reader.readAll();
    const auto after = ipLinks();
    ASSERT_FALSE(ours.empty());
    const auto lo = std::find_if(ours.begin(), ours.end(), [](const LinkCounters& c) { return c.name == "lo"; });
    ASSERT_NE(lo, ours.end());
    EXPECT_EQ(lo->kindHint, LinkKindHint::loopback);
    // A wired adapter of this machine (Ethernet framing, a device, no wireless) reads as Ethernet.
    for (const auto& link : ours) {
        const QString dir = QStringLiteral("/sys/class/net/") + QString::fromStdString(link.name);
        QFile type(dir + QStringLiteral("/type"));
        // The file holds the ARPHRD number as text, and 1 is ARPHRD_ETHER. Links whose type cannot
        // be read are passed over.
        if (!type.open(QIODevice::ReadOnly) || type.readAll().trimmed() != "1") continue;
        if (!QFileInfo::exists(dir + QStringLiteral("/device")) || QFileInfo::exists(dir + QStringLiteral("/wireless")))
            continue;
        SCOPED_TRACE(link.name);
        EXPECT_EQ(link.kindHint, LinkKindHint::ethernet);
    }
    expectAgreesWithIp(ours, before, after);
    EXPECT_FALSE(reader.addresses()["lo"].empty());
}

// Runs inside a user and network namespace of its own (the next test starts it there).
TEST(RtnetlinkLinkStats, NamespaceLinksCarryTheirKinds) {
    // Without this guard the commands below would try to add links to the machine's real network.
    if (qEnvironmentVariable("KESTROVA_IN_NETNS") != QLatin1String("1")) GTEST_SKIP() << "runs inside unshare -rn";
    auto run = [](const QString& command) {
        QProcess p;
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    };
    // Loopback starts down in a new network namespace, and the datagrams below need it up.
    ASSERT_TRUE(run("ip link set lo up && ip link add kva type veth peer name kvb && ip link set kva up && "
                    "ip link set kvb up"));
    // Bridge and dummy links depend on kernel support, so a failure here only drops their checks
    // further down.
    const bool bridge = run("ip link add kbr0 type bridge");
    const bool dummy = run("ip link add kd0 type dummy");
    // Three datagrams over loopback (ping needs privileges a user namespace may not grant).
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Nothing has to listen on the port: the link counts each datagram before UDP looks for a
    // receiver. ICMP replies may add more packets, hence the check for at least 3.
    for (int i = 0; i < 3; ++i) ::sendto(udp, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(udp);
    RtnetlinkLinkStats reader;
    const auto before = ipLinks();
    const auto ours = reader.readAll();
    // The second `ip` reading is taken here as an argument, after `ours` is complete.
    expectAgreesWithIp(ours, before, ipLinks());
    std::map<std::string, LinkCounters> byName;
    for (const auto& c : ours) byName[c.name] = c;
    EXPECT_EQ(byName["lo"].kindHint, LinkKindHint::loopback);
    EXPECT_GE(byName["lo"].packetsIn, 3u);
    EXPECT_EQ(byName["kva"].kindHint, LinkKindHint::internalBus);
    EXPECT_EQ(byName["kvb"].kindHint, LinkKindHint::internalBus);
    if (bridge) {
        EXPECT_EQ(byName["kbr0"].kindHint, LinkKindHint::bridge);
    }
    if (dummy) {
        EXPECT_EQ(byName["kd0"].kindHint, LinkKindHint::internalBus);
    }
    const auto addresses = reader.addresses();
    ASSERT_TRUE(addresses.count("lo"));
    EXPECT_EQ(addresses.at("lo").front(), "127.0.0.1");
}

TEST(RtnetlinkLinkStats, NamespaceRun) {
    // Keeps the inner run from starting yet another namespace.
    if (qEnvironmentVariable("KESTROVA_IN_NETNS") == QLatin1String("1")) GTEST_SKIP();
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")});
    // Some systems forbid unprivileged namespaces, so a trivial command tries one first and a
    // refusal skips the test instead of failing it.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) GTEST_SKIP() << "no unprivileged namespaces here";
    QProcess inner;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_IN_NETNS"), QStringLiteral("1"));
    env.insert(QStringLiteral("KESTROVA_TEST_KEEP_BUS"), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names the inner test in full, so renaming that test means changing this string
    // too.
    inner.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=RtnetlinkLinkStats.NamespaceLinksCarryTheirKinds")});
    ASSERT_TRUE(inner.waitForFinished(60000));
    const QByteArray log = inner.readAll();
    EXPECT_EQ(inner.exitCode(), 0) << log.toStdString();
    // An exit code of 0 is not enough, since GoogleTest also returns it when the test was skipped
    // or the filter matched nothing. This line appears only if one test really passed.
    EXPECT_TRUE(log.contains("[  PASSED  ] 1 test")) << log.toStdString();
}
