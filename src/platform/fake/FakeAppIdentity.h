#pragma once

#include "platform/AppIdentity.h"

#include <QHash>
#include <atomic>

namespace kestrova::platform::fake {

// Application entries by executable path; counts its lookups so tests can see the cache at work.
class FakeAppIdentity final : public AppIdentity {
public:
    QHash<QString, AppEntry> byPath;
    QHash<QString, AppEntry> byScope;
    std::atomic<int> lookups{0};

    std::optional<AppEntry> resolve(const QString& path, const std::optional<QString>& scope) override {
        ++lookups;
        if (scope) {
            if (const auto it = byScope.constFind(*scope); it != byScope.constEnd()) return *it;
        }
        if (const auto it = byPath.constFind(path); it != byPath.constEnd()) return *it;
        return std::nullopt;
    }
};

} // namespace kestrova::platform::fake
