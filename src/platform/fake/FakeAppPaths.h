/*
 * Answers each path query from its own public field, filled once from a root folder at
 * construction. The fields are independent afterwards, so changing home leaves the other paths
 * where they were, and a test can clear a single optional path to play its absence.
 */
#pragma once

#include "platform/AppPaths.h"

namespace kestrova::platform::fake {

// Paths set by the test; by default everything lives below one folder the test owns.
class FakeAppPaths final : public AppPaths {
public:
    // With root "/t", the caches land in "/t/cache/com.vond.Kestrova" and the executable is
    // "/t/bin/kestrova".
    explicit FakeAppPaths(const QString& root = {})
        : applicationSupport(root + QStringLiteral("/data/Kestrova")),
          caches(root + QStringLiteral("/cache/com.vond.Kestrova")), config(root + QStringLiteral("/config")),
          home(root), executable(root + QStringLiteral("/bin/kestrova")) {}

    std::optional<QString> applicationSupportDir() const override { return applicationSupport; }
    std::optional<QString> cachesDir() const override { return caches; }
    std::optional<QString> configHome() const override { return config; }
    QString homeDir() const override { return home; }
    QString executablePath() const override { return executable; }
    std::optional<QString> installedPrefix() const override { return prefix; }

    std::optional<QString> applicationSupport;
    std::optional<QString> caches;
    std::optional<QString> config;
    QString home;
    QString executable;
    // Not derived from root: nullopt until a test sets it.
    std::optional<QString> prefix;
};

} // namespace kestrova::platform::fake
