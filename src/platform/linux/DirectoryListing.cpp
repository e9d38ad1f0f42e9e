/*
 * Lists folders and reads the facts of single entries through the POSIX calls. A shared walker
 * feeds names to both the listing and the count; the listing then looks up each entry by its full
 * path.
 */
#include "platform/DirectoryListing.h"

#include "platform/NativePath.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace kestrova::platform {
namespace {

QDateTime fromTimespec(const timespec& t) {
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// Calls f with each name but "." and "..", in whatever order the system gives. The pointer holds
// only until the next readdir, so f must copy a name it keeps. False means the folder could not be
// opened.
template <class F>
bool eachName(const QString& folder, F&& f) {
    DIR* dir = ::opendir(nativePath(folder).constData());
    if (!dir) return false;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        f(n);
    }
    ::closedir(dir);
    return true;
}

} // namespace

std::optional<EntryFacts> entryFacts(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(nativePath(path).constData(), &st) != 0) return std::nullopt;
    EntryFacts f;
    f.isSymlink = S_ISLNK(st.st_mode);
    f.isDirectory = S_ISDIR(st.st_mode);
    f.isRegular = S_ISREG(st.st_mode);
    f.modified = fromTimespec(st.st_mtim);
    // A directory's access time is left unset; merely reading a folder can move it.
    if (!f.isDirectory) f.accessed = fromTimespec(st.st_atim);
    return f;
}

std::optional<QList<ListedEntry>> listDirectory(const QString& folder, bool includeHidden) {
    QList<QByteArray> names;
    if (!eachName(folder, [&](const char* n) {
            if (includeHidden || n[0] != '.') names << QByteArray(n);
        }))
        return std::nullopt;
    // Sorts by bytes, not by language: "Z" comes before "a".
    std::sort(names.begin(), names.end());
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QList<ListedEntry> entries;
    entries.reserve(names.size());
    for (const QByteArray& n : names) {
        ListedEntry e;
        e.name = pathFromNative(n);
        e.path = base + e.name;
        // An entry that vanished since the names were read stays in the list, without facts.
        e.facts = entryFacts(e.path);
        entries << std::move(e);
    }
    return entries;
}

// Hidden names count too. A folder that cannot be opened gives 0, the same as an empty one.
qint64 directoryNameCount(const QString& folder) {
    qint64 count = 0;
    eachName(folder, [&](const char*) { ++count; });
    return count;
}

} // namespace kestrova::platform
