/*
 * Answers icon requests from a bounded cache and runs the lookup function on a miss. The default
 * lookup tells desktop entries from other files and falls back to the theme's generic program
 * icon.
 */
#include "app/AppIconCache.h"

#include "platform/linux/DesktopEntry.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QSettings>

namespace kestrova::app {

AppIconCache& AppIconCache::shared() {
    static AppIconCache cache;
    return cache;
}

AppIconCache::AppIconCache(Lookup lookup) : lookup_(std::move(lookup)), cache_(maxEntries) {}

QIcon AppIconCache::icon(const QString& path) {
    if (const QIcon* hit = cache_.object(path)) return *hit;
    auto* found = new QIcon(lookup_(path));
    // The cache takes ownership. At a cost of 1 per icon the limit counts entries, and the least
    // recently used one goes first. Callers get a copy, which outlasts eviction.
    cache_.insert(path, found, 1);
    return *found;
}

QIcon AppIconCache::systemLookup(const QString& path) {
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (path.endsWith(QLatin1String(".desktop"))) {
        const auto entry = platform::linux_::DesktopEntry::read(path);
        const QString name = entry ? entry->string(QStringLiteral("Icon")) : QString();
        if (!name.isEmpty()) {
            if (QFileInfo(name).isAbsolute()) {
                // An absolute icon file that no longer exists drops through to the fallback.
                if (QFileInfo::exists(name)) return QIcon(name);
            } else {
                return QIcon::fromTheme(name, fallback);
            }
        }
        return fallback;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
}

} // namespace kestrova::app
