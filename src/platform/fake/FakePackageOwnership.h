/*
 * Looks up package owners and dependents in two tables that are not checked against each other.
 */
#pragma once

#include "platform/PackageOwnership.h"

#include <QHash>

namespace kestrova::platform::fake {

class FakePackageOwnership final : public PackageOwnership {
public:
    std::optional<QString> ownerOf(const QString& path) override {
        const auto it = owners.constFind(path);
        // Only the exact path matches; a file below an owned folder gives nullopt unless it has
        // its own entry.
        return it == owners.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QStringList dependentsOf(const QString& package) override { return dependents.value(package); }

    QHash<QString, QString> owners;         // path → package
    QHash<QString, QStringList> dependents; // package → packages that need it
};

} // namespace kestrova::platform::fake
