/*
 * Plays network links in two separate fakes: one returns counters and addresses, the other a
 * device table whose lookups and refreshes are counted.
 */
#pragma once

#include "platform/LinkStats.h"

namespace kestrova::platform::fake {

class FakeLinkStats final : public LinkStats {
public:
    std::vector<LinkCounters> readAll() override { return links; }
    std::map<std::string, std::vector<std::string>> addresses() override { return addressTable; }
    std::vector<LinkCounters> links;
    std::map<std::string, std::vector<std::string>> addressTable;
};

class FakeLinkDevices final : public LinkDevices {
public:
    std::map<std::string, LinkDevice> devices() override {
        ++lookups;
        return table;
    }
    // Only counts: the table stays as it is, so a test edits it to play changed devices.
    void refresh() override { ++refreshes; }
    std::map<std::string, LinkDevice> table;
    int lookups = 0;
    int refreshes = 0;
};

} // namespace kestrova::platform::fake
