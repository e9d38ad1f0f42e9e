/*
 * Turns an icon name and pixel size into a file path by probing the disk. find drives the search:
 * findHelper walks a theme and its parents depth first, lookUp probes the folders of one theme,
 * and lookUpUnthemed is the last resort. Parsed indexes are kept in themes_, which theme fills on
 * first use, so even a lookup changes the object. Found files are not remembered, and each find
 * probes the disk again.
 */
#include "platform/linux/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <climits>
#include <cstdlib>

namespace kestrova::platform::linux_ {
namespace {

// The order is a preference: within one folder a png beats an svg, and an svg beats an xpm.
const QStringList& extensions() {
    static const QStringList list{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};
    return list;
}

QStringList listValue(const QSettings& index, const QString& key) {
    const QVariant value = index.value(key);
    // QSettings splits a comma list itself; a single name stays a string.
    QStringList items = value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                 : value.toString().split(QLatin1Char(','));
    for (QString& item : items) item = item.trimmed();
    // An empty value or a trailing comma would otherwise yield a nameless theme or folder.
    items.removeAll(QString());
    return items;
}

} // namespace

// Sizes are asked for at scale 1, so a folder for another scale is never an exact match; lookUp
// can still pick it by distance. With size 48 and threshold 2, a Threshold folder matches 46 to
// 50.
bool IconTheme::Directory::matches(int iconSize) const {
    if (scale != 1) return false;
    switch (type) {
    case Type::Fixed: return size == iconSize;
    case Type::Scalable: return minSize <= iconSize && iconSize <= maxSize;
    case Type::Threshold: return size - threshold <= iconSize && iconSize <= size + threshold;
    }
    return false;
}

// Pixels between the wanted size and the folder's range, 0 inside it. The range is multiplied by
// the scale to compare real pixels: size 24, threshold 2, scale 2 covers 44 to 52, so a wanted 32
// is 12 away and a wanted 48 is 0 away, although matches rejects that folder.
int IconTheme::Directory::distance(int iconSize) const {
    const int low = type == Type::Scalable ? minSize : type == Type::Threshold ? size - threshold : size;
    const int high = type == Type::Scalable ? maxSize : type == Type::Threshold ? size + threshold : size;
    const int wanted = iconSize;
    if (wanted < low * scale) return low * scale - wanted;
    if (wanted > high * scale) return wanted - high * scale;
    return 0;
}

IconTheme::IconTheme(QString themeName, QStringList baseDirs, QStringList pixmapDirs)
    : themeName_(std::move(themeName)), baseDirs_(std::move(baseDirs)), pixmapDirs_(std::move(pixmapDirs)) {}

// The order is the search priority, with the user's own folders ahead of the system's. A variable
// set to an empty string counts as unset.
QStringList IconTheme::defaultBaseDirs() {
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty()) system = QStringLiteral("/usr/local/share:/usr/share");
    QStringList dirs{QDir::homePath() + QStringLiteral("/.icons"), home + QStringLiteral("/icons")};
    for (const QString& dir : system.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << dir + QStringLiteral("/icons");
    dirs << home + QStringLiteral("/flatpak/exports/share/icons")
         << QStringLiteral("/var/lib/flatpak/exports/share/icons");
    // Keeps the first occurrence, so a folder also named by the environment holds its earlier
    // place and is not probed twice.
    dirs.removeDuplicates();
    return dirs;
}

QStringList IconTheme::defaultPixmapDirs() {
    return {QStringLiteral("/usr/share/pixmaps")};
}

// Null when no base has an index for the theme. The pointer refers into themes_, so it must not be
// used after another call to theme, whose insert may move the entries.
const IconTheme::Theme* IconTheme::theme(const QString& name) {
    if (const auto it = themes_.constFind(name); it != themes_.cend()) return it->has_value() ? &**it : nullptr;
    std::optional<Theme> loaded;
    // The first base that has the theme's index describes it; its folders may sit under every base.
    for (const QString& base : baseDirs_) {
        const QString indexPath = base + QLatin1Char('/') + name + QStringLiteral("/index.theme");
        if (!QFileInfo::exists(indexPath)) continue;
        QSettings index(indexPath, QSettings::IniFormat);
        index.beginGroup(QStringLiteral("Icon Theme"));
        Theme theme;
        theme.inherits = listValue(index, QStringLiteral("Inherits"));
        const QStringList subdirs = listValue(index, QStringLiteral("Directories")) +
                                    listValue(index, QStringLiteral("ScaledDirectories"));
        index.endGroup();
        for (const QString& subdir : subdirs) {
            Directory dir;
            // Paths keep the order of the bases, so for the same subfolder and extension a file in
            // the user's base wins over a system one.
            for (const QString& b : baseDirs_) {
                const QString path = b + QLatin1Char('/') + name + QLatin1Char('/') + subdir;
                if (QFileInfo(path).isDir()) dir.paths << path;
            }
            // Leaves before beginGroup, so the group calls stay paired.
            if (dir.paths.isEmpty()) continue;
            index.beginGroup(subdir);
            dir.size = index.value(QStringLiteral("Size")).toInt();
            dir.scale = std::max(1, index.value(QStringLiteral("Scale"), 1).toInt());
            const QString type = index.value(QStringLiteral("Type"), QStringLiteral("Threshold")).toString();
            dir.type = type == QLatin1String("Fixed")      ? Type::Fixed
                       : type == QLatin1String("Scalable") ? Type::Scalable
                                                           : Type::Threshold;
            // Without explicit bounds, a Scalable folder covers just its own size.
            dir.minSize = index.value(QStringLiteral("MinSize"), dir.size).toInt();
            dir.maxSize = index.value(QStringLiteral("MaxSize"), dir.size).toInt();
            dir.threshold = index.value(QStringLiteral("Threshold"), 2).toInt();
            index.endGroup();
            // A missing or unreadable Size converts to 0, and such a folder is left out.
            if (dir.size > 0) theme.directories << dir;
        }
        loaded = std::move(theme);
        break;
    }
    // A theme that was not found is stored too, as an empty optional, so later lookups skip the
    // disk; one installed afterwards is not noticed by this object.
    const auto it = themes_.insert(name, std::move(loaded));
    return it->has_value() ? &**it : nullptr;
}

QString IconTheme::find(const QString& name, int size) {
    // The name becomes part of a file path, so one with a slash, such as an absolute path, gives
    // no result.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    for (const QString& candidate : {name, QFileInfo(name).completeBaseName()}) {
        // Only a known picture extension is dropped: "app.png" is retried as "app", but
        // "org.example.Viewer" is not cut to "org.example".
        if (candidate != name && !extensions().contains(QFileInfo(name).suffix().toLower())) continue;
        // Starts empty for each candidate; a list carried over would make findHelper skip the
        // themes already searched under the first spelling.
        QStringList visited;
        QString file = findHelper(candidate, size, themeName_, visited);
        // hicolor may already have been reached through Inherits, in which case it has been
        // searched.
        if (file.isEmpty() && !visited.contains(QStringLiteral("hicolor")))
            file = findHelper(candidate, size, QStringLiteral("hicolor"), visited);
        if (file.isEmpty()) file = lookUpUnthemed(candidate);
        if (!file.isEmpty()) return file;
    }
    return {};
}

QString IconTheme::findHelper(const QString& name, int size, const QString& themeName, QStringList& visited) {
    // A theme is searched once, however many parents name it (and a loop of Inherits ends).
    if (visited.contains(themeName)) return {};
    visited << themeName;
    const Theme* found = theme(themeName);
    if (!found) return {};
    if (QString file = lookUp(name, size, *found); !file.isEmpty()) return file;
    // A copy, because the recursive calls can insert into themes_ and leave found dangling.
    const QStringList parents = found->inherits;
    for (const QString& parent : parents)
        if (QString file = findHelper(name, size, parent, visited); !file.isEmpty()) return file;
    return {};
}

// The first pass takes the first file in a folder that matches the size; the second runs only if
// that fails and measures every folder, so a poor fit in this theme still beats an exact one in a
// parent.
QString IconTheme::lookUp(const QString& name, int size, const Theme& theme) {
    for (const Directory& dir : theme.directories) {
        if (!dir.matches(size)) continue;
        for (const QString& path : dir.paths)
            for (const QString& ext : extensions()) {
                const QString file = path + QLatin1Char('/') + name + QLatin1Char('.') + ext;
                if (QFileInfo::exists(file)) return file;
            }
    }
    QString closest;
    int minimal = INT_MAX;
    for (const Directory& dir : theme.directories) {
        const int distance = dir.distance(size);
        // Skips folders that cannot improve on the best so far; on a tie the folder listed earlier
        // in the index stays.
        if (distance >= minimal) continue;
        for (const QString& path : dir.paths)
            for (const QString& ext : extensions()) {
                const QString file = path + QLatin1Char('/') + name + QLatin1Char('.') + ext;
                // Once a file is found here, minimal equals distance, so the remaining paths and
                // extensions of this folder are no longer probed.
                if (distance < minimal && QFileInfo::exists(file)) {
                    closest = file;
                    minimal = distance;
                }
            }
    }
    return closest;
}

// These folders carry no size information, so the first existing file is taken whatever its
// dimensions.
QString IconTheme::lookUpUnthemed(const QString& name) const {
    for (const QString& dir : pixmapDirs_)
        for (const QString& ext : extensions()) {
            const QString file = dir + QLatin1Char('/') + name + QLatin1Char('.') + ext;
            if (QFileInfo::exists(file)) return file;
        }
    return {};
}

} // namespace kestrova::platform::linux_
