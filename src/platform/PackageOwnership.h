#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kestrova::platform {

// Which installed package a file belongs to, and which other installed packages need that package:
// what decides whether a program file is one application's alone. Safe to call from several threads.
class PackageOwnership {
public:
    virtual ~PackageOwnership() = default;
    // The installed package whose file list names `path` exactly; absent when none does.
    virtual std::optional<QString> ownerOf(const QString& path) = 0;
    // The installed packages that depend on `package`, directly or on a name it provides; sorted.
    virtual QStringList dependentsOf(const QString& package) = 0;

    static std::shared_ptr<PackageOwnership> makeDefault();
};

} // namespace kestrova::platform
