#pragma once

#include "platform/LinkStats.h"

#include <QString>
#include <cstddef>
#include <linux/netlink.h>

namespace kestrova::platform::linux_ {

// The interface list from an rtnetlink RTM_GETLINK dump (IFLA_STATS64, the link kind), else from
// /proc/net/dev with sysfs for the MTU and kind. Link speeds and the Wi-Fi mark come from sysfs.
class RtnetlinkLinkStats final : public LinkStats {
public:
    // `root` prefixes /proc and /sys (fixture trees); `useNetlink` false reads only the text fallback.
    explicit RtnetlinkLinkStats(QString root = QStringLiteral("/"), bool useNetlink = true)
        : root_(std::move(root)), useNetlink_(useNetlink) {}

    std::vector<LinkCounters> readAll() override;
    std::map<std::string, std::vector<std::string>> addresses() override;

    // One RTM_NEWLINK message to a record; false when it has no usable name.
    static bool parseLinkMessage(const nlmsghdr& message, LinkCounters& out);
    // The /proc/net/dev text to records, in its line order.
    static std::vector<LinkCounters> parseProcNetDev(const std::string& text);

private:
    bool readNetlink(std::vector<LinkCounters>& out) const;
    void addSysfs(LinkCounters& link, bool fromNetlink) const;

    QString root_;
    bool useNetlink_;
};

} // namespace kestrova::platform::linux_
