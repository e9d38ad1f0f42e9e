#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kestrova::platform::linux_ {

// One package's stanza of dpkg's status file (var/lib/dpkg/status), with the fields read here.
struct DpkgStanza {
    QString package;
    bool installed = false;              // its Status ends in "installed"
    std::optional<quint64> installedKiB; // Installed-Size
    QStringList needs;                   // Depends and Pre-Depends, every alternative, names only
    QStringList provides;                // Provides, names only
};

// The stanzas of a status file's text. A continuation line (one that starts with a blank) belongs to the
// field above it, so text in a package's description is never read as a field of its own.
std::vector<DpkgStanza> parseDpkgStatus(const QByteArray& status);

// Hands each of dpkg's file lists below `root` (var/lib/dpkg/info/*.list, in name order) to `visit` as
// its package's name (":arch" dropped) and the list's text; stops early when `visit` returns false.
void forEachDpkgFileList(const QString& root, const std::function<bool(const QString& package, const QByteArray& list)>& visit);

} // namespace kestrova::platform::linux_
