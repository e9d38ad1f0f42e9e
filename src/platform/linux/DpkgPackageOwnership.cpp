#include "platform/linux/DpkgPackageOwnership.h"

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
namespace {

// "libc6 (>= 2.34), python3:any | python3-minimal" → the package names, qualifiers and versions dropped.
QStringList relationNames(const QByteArray& field) {
    QStringList names;
    for (const QByteArray& group : field.split(','))
        for (const QByteArray& alternative : group.split('|')) {
            QByteArray name = alternative.trimmed();
            const qsizetype cut = name.indexOf(' ');
            if (cut >= 0) name.truncate(cut);
            const qsizetype paren = name.indexOf('(');
            if (paren >= 0) name.truncate(paren);
            const qsizetype colon = name.indexOf(':');
            if (colon >= 0) name.truncate(colon);
            if (!name.isEmpty()) names << QString::fromLatin1(name);
        }
    return names;
}

} // namespace

QHash<QString, QSet<QString>> DpkgPackageOwnership::reverseDependencies(const QByteArray& status) {
    struct Stanza {
        QString package;
        bool installed = false;
        QStringList needs, provides;
    };
    QList<Stanza> stanzas;
    Stanza current;
    QByteArray field; // the field a continuation line belongs to
    auto flush = [&] {
        if (!current.package.isEmpty() && current.installed) stanzas << current;
        current = {};
    };
    for (const QByteArray& line : status.split('\n')) {
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        QByteArray value;
        if (line.startsWith(' ') || line.startsWith('\t')) {
            value = line;
        } else {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            field = line.left(colon);
            value = line.mid(colon + 1);
        }
        if (field == "Package") current.package = QString::fromLatin1(value.trimmed());
        else if (field == "Status") current.installed = value.trimmed().endsWith(" installed");
        else if (field == "Depends" || field == "Pre-Depends") current.needs += relationNames(value);
        else if (field == "Provides") current.provides += relationNames(value);
    }
    flush();

    QHash<QString, QStringList> providers; // a name → the installed packages that are or provide it
    for (const Stanza& s : stanzas) {
        providers[s.package] << s.package;
        for (const QString& p : s.provides) providers[p] << s.package;
    }
    QHash<QString, QSet<QString>> dependents;
    for (const Stanza& s : stanzas)
        for (const QString& need : s.needs)
            for (const QString& provider : providers.value(need))
                if (provider != s.package) dependents[provider].insert(s.package);
    return dependents;
}

std::optional<QString> DpkgPackageOwnership::ownerOf(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QByteArray wanted = '\n' + nativePath(path) + '\n';
    const QDir info(QDir(root_).filePath(QStringLiteral("var/lib/dpkg/info")));
    for (const QString& name : info.entryList({QStringLiteral("*.list")}, QDir::Files, QDir::Name)) {
        QFile list(info.filePath(name));
        if (!list.open(QIODevice::ReadOnly)) continue;
        if (('\n' + list.readAll() + '\n').contains(wanted)) return name.chopped(5).section(QLatin1Char(':'), 0, 0);
    }
    return std::nullopt;
}

QStringList DpkgPackageOwnership::dependentsOf(const QString& package) {
    std::lock_guard lock(mutex_);
    const QString statusPath = QDir(root_).filePath(QStringLiteral("var/lib/dpkg/status"));
    const QDateTime stamp = QFileInfo(statusPath).lastModified();
    // Read again only when dpkg changed something.
    if (stamp != statusStamp_ || !stamp.isValid()) {
        statusStamp_ = stamp;
        QFile status(statusPath);
        dependents_ = status.open(QIODevice::ReadOnly) ? reverseDependencies(status.readAll())
                                                       : QHash<QString, QSet<QString>>{};
    }
    QStringList names = dependents_.value(package).values();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace linux_
} // namespace kestrova::platform
