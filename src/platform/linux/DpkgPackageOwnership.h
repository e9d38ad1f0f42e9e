#pragma once

#include "platform/PackageOwnership.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <mutex>

namespace kestrova::platform::linux_ {

// dpkg's own records below `root`: the file lists of var/lib/dpkg/info/*.list name each package's files,
// and var/lib/dpkg/status says which packages are installed and what each one depends on.
class DpkgPackageOwnership final : public PackageOwnership {
public:
    explicit DpkgPackageOwnership(QString root = QStringLiteral("/")) : root_(std::move(root)) {}

    std::optional<QString> ownerOf(const QString& path) override;
    QStringList dependentsOf(const QString& package) override;

    // Installed package → the installed packages that depend on it (Depends and Pre-Depends, every
    // alternative counted, virtual names through Provides), from a status file's text.
    static QHash<QString, QSet<QString>> reverseDependencies(const QByteArray& status);

private:
    QString root_;
    std::mutex mutex_;
    QDateTime statusStamp_;
    QHash<QString, QSet<QString>> dependents_;
};

} // namespace kestrova::platform::linux_
