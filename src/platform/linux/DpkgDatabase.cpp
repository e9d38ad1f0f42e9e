/*
 * Turns dpkg's status text into stanzas and walks its per-package file lists. The parser goes line
 * by line, remembering the current field so that continuation lines reach it, and closes a stanza
 * at each blank line. The file lists are read one at a time, as the visitor asks for more.
 */
#include "platform/linux/DpkgDatabase.h"

#include <QDir>
#include <QFile>

namespace kestrova::platform::linux_ {
namespace {

// "libc6 (>= 2.34), python3:any | python3-minimal" → the package names, qualifiers and versions dropped.
QStringList relationNames(const QByteArray& field) {
    // Alternatives are flattened into the same list, so the result no longer tells "a, b" from "a
    // | b". For "python3:any (>= 3)" the cut at the blank leaves "python3:any", and the cut at the
    // colon leaves "python3".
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

std::vector<DpkgStanza> parseDpkgStatus(const QByteArray& status) {
    std::vector<DpkgStanza> stanzas;
    DpkgStanza current;
    QByteArray field; // the field a continuation line belongs to
    // Closes the current stanza and starts a new one. One without a package name is dropped, so
    // repeated blank lines add nothing.
    const auto flush = [&] {
        if (!current.package.isEmpty()) stanzas.push_back(std::move(current));
        current = {};
        field.clear();
    };
    for (const QByteArray& line : status.split('\n')) {
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        QByteArray value;
        if (line.startsWith(' ') || line.startsWith('\t')) {
            // The field stays as it was, so the line is handled below as more of that field.
            value = line;
        } else {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            field = line.left(colon);
            value = line.mid(colon + 1);
        }
        if (field == "Package") {
            current.package = QString::fromUtf8(value.trimmed());
        } else if (field == "Status") {
            // The blank before the word matters: "install ok installed" matches, "purge ok
            // not-installed" does not.
            current.installed = value.trimmed().endsWith(" installed");
        } else if (field == "Installed-Size") {
            bool ok = false;
            const quint64 kib = value.trimmed().toULongLong(&ok);
            // A size that is no number leaves the value absent rather than 0.
            if (ok) current.installedKiB = kib;
        } else if (field == "Depends" || field == "Pre-Depends") {
            // Adding rather than assigning joins Depends, Pre-Depends and their continuation
            // lines.
            current.needs += relationNames(value);
        } else if (field == "Provides") {
            current.provides += relationNames(value);
        }
    }
    // The last stanza may have no blank line after it.
    flush();
    return stanzas;
}

void forEachDpkgFileList(const QString& root, const std::function<bool(const QString&, const QByteArray&)>& visit) {
    const QDir info(QDir(root).filePath(QStringLiteral("var/lib/dpkg/info")));
    for (const QString& name : info.entryList({QStringLiteral("*.list")}, QDir::Files, QDir::Name)) {
        QFile list(info.filePath(name));
        if (!list.open(QIODevice::ReadOnly)) continue;
        // Dropping the five characters of ".list" and then the architecture turns
        // "libc6:amd64.list" into "libc6". Packages installed for two architectures are visited
        // twice under one name.
        if (!visit(name.chopped(5).section(QLatin1Char(':'), 0, 0), list.readAll())) return;
    }
}

} // namespace kestrova::platform::linux_
