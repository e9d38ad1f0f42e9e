#include "app/AppIconCache.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSettings>

namespace kestrova::app {
namespace {

QString desktopEntryIcon(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Icon="))) return line.mid(5).trimmed();
    }
    return {};
}

} // namespace

AppIconCache& AppIconCache::shared() {
    static AppIconCache cache;
    return cache;
}

AppIconCache::AppIconCache(Lookup lookup) : lookup_(std::move(lookup)), cache_(maxEntries) {}

QIcon AppIconCache::icon(const QString& path) {
    if (const QIcon* hit = cache_.object(path)) return *hit;
    auto* found = new QIcon(lookup_(path));
    cache_.insert(path, found, 1);
    return *found;
}

QIcon AppIconCache::systemLookup(const QString& path) {
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (path.endsWith(QLatin1String(".desktop"))) {
        const QString name = desktopEntryIcon(path);
        if (!name.isEmpty()) {
            if (QFileInfo(name).isAbsolute()) {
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
