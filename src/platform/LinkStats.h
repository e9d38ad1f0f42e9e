#pragma once

#include <QtGlobal>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::platform {

// What the kernel says a link is, where its name does not: Linux names (lo, wlp2s0, docker0, veth…, wg0)
// carry no kind, so the reader passes one along and the packet monitor prefers it to the name rule.
enum class LinkKindHint { none, loopback, wifi, bridge, vpn, internalBus, ethernet };

// One interface's running totals as the kernel keeps them, in the kernel's order (ascending index).
struct LinkCounters {
    std::string name;
    quint64 packetsIn = 0, packetsOut = 0, bytesIn = 0, bytesOut = 0;
    quint64 errorsIn = 0, errorsOut = 0;
    quint64 drops = 0; // received packets dropped
    quint64 multicastIn = 0;
    quint64 multicastOut = 0; // Linux counts no sent multicast: always 0 here
    quint64 collisions = 0;
    quint32 mtu = 0;
    quint64 linkSpeed = 0; // bits per second, 0 when the driver does not know
    LinkKindHint kindHint = LinkKindHint::none;
    bool operator==(const LinkCounters&) const = default;
};

// Interface counters and addresses, read afresh on every call.
class LinkStats {
public:
    virtual ~LinkStats() = default;
    // Empty when every kernel source fails.
    virtual std::vector<LinkCounters> readAll() = 0;
    // Interface name → numeric addresses in the order the system lists them; empty when unreadable.
    virtual std::map<std::string, std::vector<std::string>> addresses() = 0;

    static std::shared_ptr<LinkStats> makeDefault();
};

// What the network configuration knows of a device.
struct LinkDevice {
    std::string displayName;  // empty when unknown
    quint64 speedBitsPerSecond = 0; // 0 when unknown
    bool operator==(const LinkDevice&) const = default;
};

// Display names and link speeds from the desktop's network configuration. Reads never block: they return
// what the last lookup learnt, and `refresh` asks again in the background.
class LinkDevices {
public:
    virtual ~LinkDevices() = default;
    virtual std::map<std::string, LinkDevice> devices() = 0;
    virtual void refresh() = 0;

    static std::shared_ptr<LinkDevices> makeDefault();
};

} // namespace kestrova::platform
