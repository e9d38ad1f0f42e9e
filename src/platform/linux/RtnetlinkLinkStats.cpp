/*
 * Builds the list of network interfaces with their traffic counters and, separately, the addresses
 * each one holds. A listing asks the kernel over netlink first and parses the kernel's text table
 * when that fails or is switched off; sysfs then refines the records from either source. The kind
 * hint is settled in stages: the hardware type first, then the link kind or DEVTYPE, and Ethernet
 * last, when nothing else matched. The two parsers are static and touch no object state, and no
 * counters are kept between calls, so each listing stands alone.
 */
#include "platform/linux/RtnetlinkLinkStats.h"

#include "platform/linux/Netlink.h"
#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <netdb.h>
#include <string_view>

namespace kestrova::platform::linux_ {
namespace {

// Kinds of software link whose traffic is also counted on a parent or a peer.
constexpr std::string_view kInternalKinds[] = {"veth", "vlan", "macvlan", "ipvlan", "vxlan", "bond", "team", "dummy"};
// Link kinds that carry a tunnel or a point-to-point session. Names are compared whole, so "vti6"
// needs its own entry beside "vti".
constexpr std::string_view kTunnelKinds[] = {"wireguard", "tun", "ipip", "gre", "gretap", "sit", "ip6tnl",
                                             "ip6gre", "vti", "vti6", "ppp"};

// Gives none for a kind in neither list, which callers take as "no opinion" and not as a verdict.
LinkKindHint hintForKind(std::string_view kind) {
    if (kind == "bridge") return LinkKindHint::bridge;
    for (auto k : kInternalKinds)
        if (kind == k) return LinkKindHint::internalBus;
    for (auto k : kTunnelKinds)
        if (kind == k) return LinkKindHint::vpn;
    return LinkKindHint::none;
}

// Ethernet framing falls to none on purpose: network cards, veth pairs and bridges share that
// type, so the link kind or sysfs has to tell them apart.
LinkKindHint hintForType(unsigned type) {
    switch (type) {
    case ARPHRD_LOOPBACK: return LinkKindHint::loopback;
    case ARPHRD_PPP:
    case ARPHRD_NONE: // tun and WireGuard
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE: return LinkKindHint::vpn;
    default: return LinkKindHint::none;
    }
}

// uevent's DEVTYPE where the fallback has no link kind.
LinkKindHint hintForDevType(std::string_view type) {
    // "wlan" is a DEVTYPE but not a link kind, so it must be caught before the kind tables are
    // tried.
    if (type == "wlan") return LinkKindHint::wifi;
    if (type == "wireguard") return LinkKindHint::vpn;
    return hintForKind(type);
}

// Reads a T at a byte offset of a payload. The copy avoids any need for the payload to be aligned
// for T, and a payload too short for the whole field gives zero instead of a partial value.
template <class T>
T readField(const void* data, std::size_t size, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= size) std::memcpy(&value, static_cast<const char*>(data) + offset, sizeof(T));
    return value;
}

} // namespace

// Fills a local record and moves it to `out` only at the end, so a rejected message leaves `out`
// as it was. The caller must pass a header followed by nlmsg_len readable bytes in all, since the
// attributes are read in place behind it.
bool RtnetlinkLinkStats::parseLinkMessage(const nlmsghdr& message, LinkCounters& out) {
    // Must come before the body is read: it also keeps the attribute length below from wrapping.
    // Header and ifinfomsg take 16 bytes each, so a message of exactly 32 bytes leaves 0 bytes of
    // attributes, and is then refused for want of a name.
    if (message.nlmsg_type != RTM_NEWLINK || message.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return false;
    ifinfomsg info;
    std::memcpy(&info, NLMSG_DATA(&message), sizeof info);
    LinkCounters link;
    // Only a first guess; a recognised link kind among the attributes replaces it.
    link.kindHint = hintForType(info.ifi_type);
    // The kernel may send both counter sets. This flag makes the 64-bit one win in either order:
    // it overwrites 32-bit values read earlier and blocks those that come later.
    bool haveStats64 = false;
    const auto* attributes = static_cast<const char*>(NLMSG_DATA(&message)) + NLMSG_ALIGN(sizeof(ifinfomsg));
    const std::size_t attributesLength = message.nlmsg_len - NLMSG_LENGTH(NLMSG_ALIGN(sizeof(ifinfomsg)));
    // A damaged attribute list keeps what was read before it; the record stands if it has a name.
    walkAttributes(attributes, attributesLength, [&](quint16 type, const void* payload, std::size_t size) {
        switch (type) {
        // The length is bounded by the payload, so a name without a closing NUL does not run into
        // the next attribute.
        case IFLA_IFNAME: link.name.assign(static_cast<const char*>(payload), strnlen(static_cast<const char*>(payload), size)); break;
        case IFLA_MTU: link.mtu = readField<quint32>(payload, size, 0); break;
        case IFLA_STATS64:
            // Every counter used here lies before tx_aborted_errors, so 16 fields of 8 bytes, 128
            // in all, are enough. Kernels differ in how many fields follow: a shorter payload
            // leaves the zeroed tail of `s`, and a longer one is cut to the struct's size.
            if (size >= offsetof(rtnl_link_stats64, tx_aborted_errors)) {
                rtnl_link_stats64 s{};
                std::memcpy(&s, payload, std::min(size, sizeof s));
                link.packetsIn = s.rx_packets;
                link.packetsOut = s.tx_packets;
                link.bytesIn = s.rx_bytes;
                link.bytesOut = s.tx_bytes;
                link.errorsIn = s.rx_errors;
                link.errorsOut = s.tx_errors;
                link.drops = s.rx_dropped;
                link.multicastIn = s.multicast;
                link.collisions = s.collisions;
                haveStats64 = true;
            }
            break;
        case IFLA_STATS:
            // The same prefix rule with 4-byte fields, so 64 bytes suffice. These counters wrap at
            // 4 GiB for bytes, which is why they serve only when no 64-bit set has been read.
            if (!haveStats64 && size >= offsetof(rtnl_link_stats, tx_aborted_errors)) {
                rtnl_link_stats s{};
                std::memcpy(&s, payload, std::min(size, sizeof s));
                link.packetsIn = s.rx_packets;
                link.packetsOut = s.tx_packets;
                link.bytesIn = s.rx_bytes;
                link.bytesOut = s.tx_bytes;
                link.errorsIn = s.rx_errors;
                link.errorsOut = s.tx_errors;
                link.drops = s.rx_dropped;
                link.multicastIn = s.multicast;
                link.collisions = s.collisions;
            }
            break;
        case IFLA_LINKINFO:
            // The link kind sits one level down, in attributes nested inside this payload.
            walkAttributes(payload, size, [&](quint16 inner, const void* kind, std::size_t kindSize) {
                if (inner != IFLA_INFO_KIND) return;
                const auto hint = hintForKind(
                    std::string_view(static_cast<const char*>(kind), strnlen(static_cast<const char*>(kind), kindSize)));
                // An unknown kind must not erase what the hardware type said. A veth starts at
                // none from its Ethernet type and becomes internalBus; a loopback link with no
                // kind stays loopback.
                if (hint != LinkKindHint::none) link.kindHint = hint;
            });
            break;
        default: break;
        }
    });
    if (link.name.empty()) return false;
    out = std::move(link);
    return true;
}

// Works line by line and drops a line it can't read in full, so one bad line costs one interface
// and not the whole list. MTU, speed and kind are not in this text and are left for addSysfs.
std::vector<LinkCounters> RtnetlinkLinkStats::parseProcNetDev(const std::string& text) {
    std::vector<LinkCounters> links;
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // The last line may lack a newline; an empty rest then ends the loop.
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        const auto colon = line.find(':');
        // The two header lines have no colon before their columns.
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        if (name.empty()) continue;
        std::vector<quint64> v;
        bool ok = true;
        // Splitting at the colon and not at spaces matters, as a wide counter can follow it
        // directly: "eth0:1234 5" still gives the name eth0 and a first value of 1234.
        forEachField(line.substr(colon + 1), [&](std::string_view field) {
            const auto n = parseUnsigned(field);
            if (!n) ok = false;
            v.push_back(n.value_or(0));
            return ok;
        });
        // rx: bytes packets errs drop fifo frame compressed multicast; tx: bytes packets errs drop fifo colls …
        if (!ok || v.size() < 16) continue;
        LinkCounters link;
        link.name = std::string(name);
        link.bytesIn = v[0];
        link.packetsIn = v[1];
        link.errorsIn = v[2];
        link.drops = v[3];
        // Receive columns take indices 0 to 7 and transmit columns start at 8, so transmit
        // collisions, the sixth of them, are at 8 + 5 = 13.
        link.multicastIn = v[7];
        link.bytesOut = v[8];
        link.packetsOut = v[9];
        link.errorsOut = v[10];
        link.collisions = v[13];
        links.push_back(std::move(link));
    }
    return links;
}

// False means the caller should use the text fallback. `out` is assigned only after a complete
// dump, so a failure midway can't leave half a list in it.
bool RtnetlinkLinkStats::readNetlink(std::vector<LinkCounters>& out) const {
    NetlinkSocket socket;
    if (!socket.open(NETLINK_ROUTE)) return false;
    struct {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    // NLM_F_DUMP asks for every link at once; the zeroed request names no single interface.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.info.ifi_family = AF_UNSPEC;
    std::vector<LinkCounters> links;
    const int error = socket.dump(&request, sizeof request, [&](const nlmsghdr& message) {
        LinkCounters link;
        // Messages that aren't usable link records are skipped without ending the dump.
        if (parseLinkMessage(message, link)) links.push_back(std::move(link));
        return true;
    });
    if (error != 0) return false;
    out = std::move(links);
    return true;
}

// Adds what the source of the record lacks. Netlink records need only speed, the Wi-Fi mark and
// perhaps Ethernet; text records have their kind worked out here from the start, in an order where
// the first match wins.
void RtnetlinkLinkStats::addSysfs(LinkCounters& link, bool fromNetlink) const {
    // A name from the kernel never holds '/', but the text fallback's could, in a damaged file.
    if (link.name.find('/') != std::string::npos || link.name == "." || link.name == "..") return;
    const std::string dir = joinRoot(root_, "/sys/class/net/") + link.name;
    // A value of 1000 becomes 1,000,000,000 bits per second. When the read fails or "-1" does not
    // parse as unsigned, linkSpeed keeps its default.
    if (const auto speed = readSmallFile(dir + "/speed")) {
        // Mb/s; a link that is down gives EINVAL, an unknown speed -1.
        if (const auto mbps = parseUnsigned(*speed)) link.linkSpeed = *mbps * 1000000ULL;
    }
    // Tested first because Wi-Fi links use Ethernet framing too and would otherwise pass for
    // Ethernet below.
    if (QFileInfo::exists(QString::fromStdString(dir + "/wireless")) ||
        QFileInfo::exists(QString::fromStdString(dir + "/phy80211"))) {
        link.kindHint = LinkKindHint::wifi;
        return;
    }
    // An Ethernet-framed link backed by hardware (a `device` link, no DEVTYPE such as "wwan") is Ethernet;
    // software links of the same framing (veth, ifb, bridges) have no device.
    const auto ethernetDevice = [&] {
        const auto type = readSmallFile(dir + "/type");
        if (!type || parseUnsigned(*type).value_or(0) != ARPHRD_ETHER) return false;
        if (!QFileInfo::exists(QString::fromStdString(dir + "/device"))) return false;
        const auto uevent = readSmallFile(dir + "/uevent");
        return !uevent || uevent->find("DEVTYPE=") == std::string::npos;
    };
    if (fromNetlink) {
        if (link.kindHint == LinkKindHint::none && ethernetDevice()) link.kindHint = LinkKindHint::ethernet;
        return;
    }
    if (const auto mtu = readSmallFile(dir + "/mtu"))
        link.mtu = static_cast<quint32>(std::min<quint64>(parseUnsigned(*mtu).value_or(0), 0xffffffffULL));
    // A missing or unreadable type counts as none or leaves the hint alone, so the checks below
    // still get their turn.
    if (const auto type = readSmallFile(dir + "/type")) link.kindHint = hintForType(static_cast<unsigned>(parseUnsigned(*type).value_or(0)));
    if (link.kindHint != LinkKindHint::none) return;
    if (QFileInfo::exists(QString::fromStdString(dir + "/bridge"))) {
        link.kindHint = LinkKindHint::bridge;
        return;
    }
    // A tap device has Ethernet framing, so its type alone can't reveal it; the tun driver's own
    // file does.
    if (QFileInfo::exists(QString::fromStdString(dir + "/tun_flags"))) {
        link.kindHint = LinkKindHint::vpn;
        return;
    }
    if (const auto uevent = readSmallFile(dir + "/uevent")) {
        std::string_view text(*uevent);
        const auto at = text.find("DEVTYPE=");
        if (at != std::string_view::npos) {
            // Skips the 8 characters of "DEVTYPE=" and stops at the line's end, so "DEVTYPE=vlan"
            // yields "vlan" and the hint internalBus.
            auto value = text.substr(at + 8);
            value = value.substr(0, value.find('\n'));
            link.kindHint = hintForDevType(value);
        }
    }
    // A DEVTYPE that no table knows stays none, because ethernetDevice refuses any link that has
    // one.
    if (link.kindHint == LinkKindHint::none && ethernetDevice()) link.kindHint = LinkKindHint::ethernet;
}

// An empty list can mean that neither source could be read, not just that there are no links.
std::vector<LinkCounters> RtnetlinkLinkStats::readAll() {
    std::vector<LinkCounters> links;
    bool fromNetlink = useNetlink_ && readNetlink(links);
    if (!fromNetlink) {
        const auto text = readSmallFile(joinRoot(root_, "/proc/net/dev"));
        if (!text) return {};
        links = parseProcNetDev(*text);
    }
    for (auto& link : links) addSysfs(link, fromNetlink);
    return links;
}

// Maps interface names to numeric addresses, in the order the system lists them. It asks the
// running system directly, so `root_` has no effect here. Interfaces without an IPv4 or IPv6
// address get no entry.
std::map<std::string, std::vector<std::string>> RtnetlinkLinkStats::addresses() {
    std::map<std::string, std::vector<std::string>> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0 || !list) return result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs also lists interfaces that have no address, with a null ifa_addr.
        if (!entry->ifa_addr || !entry->ifa_name) continue;
        const int family = entry->ifa_addr->sa_family;
        // Linux has no sa_len: the length follows from the family.
        socklen_t length;
        if (family == AF_INET) length = sizeof(sockaddr_in);
        else if (family == AF_INET6) length = sizeof(sockaddr_in6);
        else continue;
        char host[NI_MAXHOST] = {};
        // NI_NUMERICHOST keeps this to formatting, with no name lookup that could block. An
        // address that can't be formatted is skipped, and the rest still count.
        if (::getnameinfo(entry->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        if (host[0] == '\0') continue;
        result[entry->ifa_name].emplace_back(host);
    }
    ::freeifaddrs(list);
    return result;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
// Uses the constructor's defaults: the real root directory, with netlink tried first.
std::shared_ptr<LinkStats> LinkStats::makeDefault() { return std::make_shared<linux_::RtnetlinkLinkStats>(); }
} // namespace kestrova::platform
