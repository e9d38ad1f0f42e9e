#pragma once

#include "platform/AppUsageSource.h"

#include <QHash>
#include <mutex>

namespace kestrova::platform::fake {

// Answers by entry path; anything not set is unknown.
class FakeAppUsageSource final : public AppUsageSource {
public:
    AppLastUse lastUsed(const InstalledApp& app) override {
        std::lock_guard lock(mutex);
        asked << app.entryPath;
        return uses.value(app.entryPath);
    }
    std::mutex mutex;
    QHash<QString, AppLastUse> uses;
    QStringList asked;
};

} // namespace kestrova::platform::fake
