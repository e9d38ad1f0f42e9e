/*
 * Answers which package owns a path and which installed packages depend on a package, from dpkg's
 * own files. Ownership searches the file lists anew on each call, while dependents come from a
 * reversed map kept until the status file's time changes. That map and its stamp change together
 * under the mutex.
 */
#include "platform/linux/DpkgPackageOwnership.h"

#include "platform/linux/DpkgDatabase.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kestrova::platform {

std::shared_ptr<PackageOwnership> PackageOwnership::makeDefault() {
    return std::make_shared<linux_::DpkgPackageOwnership>();
}

namespace linux_ {

QHash<QString, QSet<QString>> DpkgPackageOwnership::reverseDependencies(const QByteArray& status) {
    std::vector<DpkgStanza> stanzas = parseDpkgStatus(status);
    // Done before the maps are built, so a removed package appears neither as provider nor as
    // dependent.
    std::erase_if(stanzas, [](const DpkgStanza& s) { return !s.installed; });
    QHash<QString, QStringList> providers; // a name → the installed packages that are or provide it
    for (const DpkgStanza& s : stanzas) {
        providers[s.package] << s.package;
        for (const QString& p : s.provides) providers[p] << s.package;
    }
    QHash<QString, QSet<QString>> dependents;
    // If A needs "mail" and B provides "mail", A is entered under B. Each installed alternative
    // gets the dependent, the set merges repeats, and a package that meets its own need is not
    // listed under itself.
    for (const DpkgStanza& s : stanzas)
        for (const QString& need : s.needs)
            for (const QString& provider : providers.value(need))
                if (provider != s.package) dependents[provider].insert(s.package);
    return dependents;
}

std::optional<QString> DpkgPackageOwnership::ownerOf(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    // Line breaks on both sides force a whole-line match, so /usr/bin/foo is not found in
    // /usr/bin/foobar. The list is wrapped likewise so its first and last lines can match.
    const QByteArray wanted = '\n' + nativePath(path) + '\n';
    std::optional<QString> owner;
    forEachDpkgFileList(root_, [&](const QString& package, const QByteArray& list) {
        if (('\n' + list + '\n').contains(wanted)) owner = package;
        return !owner;
    });
    // The first match in list name order wins and ends the walk.
    return owner;
}

QStringList DpkgPackageOwnership::dependentsOf(const QString& package) {
    std::lock_guard lock(mutex_);
    const QString statusPath = QDir(root_).filePath(QStringLiteral("var/lib/dpkg/status"));
    const QDateTime stamp = QFileInfo(statusPath).lastModified();
    // Read again only when dpkg changed something.
    if (stamp != statusStamp_ || !stamp.isValid()) {
        statusStamp_ = stamp;
        QFile status(statusPath);
        // A status file that cannot be opened gives an empty map, and so no dependents.
        dependents_ = status.open(QIODevice::ReadOnly) ? reverseDependencies(status.readAll())
                                                       : QHash<QString, QSet<QString>>{};
    }
    QStringList names = dependents_.value(package).values();
    // A set has no fixed order; sorting keeps the answer the same between calls.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace linux_
} // namespace kestrova::platform
