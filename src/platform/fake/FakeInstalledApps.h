/*
 * Returns a copy of the app list, in the order the test stored it.
 */
#pragma once

#include "platform/InstalledApps.h"

namespace kestrova::platform::fake {

class FakeInstalledApps final : public InstalledApps {
public:
    std::vector<InstalledApp> list() override { return apps; }
    std::vector<InstalledApp> apps;
};

} // namespace kestrova::platform::fake
