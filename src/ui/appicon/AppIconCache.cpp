/*
 * Keeps decoded icons in a list ordered by use, with a hash from (path, side) to the list
 * position, so a hit costs one hash lookup and a relink. A miss runs the lookup, puts its result
 * in front and then trims from the back. The list, the index and the byte total describe the same
 * entries, so they change together under one mutex.
 */
#include "ui/appicon/AppIconCache.h"

#include "ui/appicon/AppIconLookup.h"
#include "platform/linux/IconTheme.h"

#include <QGuiApplication>
#include <QIcon>
#include <memory>

namespace kestrova::appicon {

AppIconCache& AppIconCache::shared() {
    static AppIconCache cache([] {
        // The platform theme knows the desktop's icon theme; without one the freedesktop default.
        QString name = qGuiApp ? QIcon::themeName() : QString();
        if (name.isEmpty()) name = QStringLiteral("hicolor");
        // Shared ownership keeps the theme alive as long as the lookup, and lets the lambda be
        // copied, which std::function requires.
        auto theme = std::make_shared<platform::linux_::IconTheme>(
            name, platform::linux_::IconTheme::defaultBaseDirs(), platform::linux_::IconTheme::defaultPixmapDirs());
        return [theme](const QString& path, int side) { return lookUpAppIcon(path, side, *theme); };
    }());
    return cache;
}

AppIconCache::AppIconCache(Lookup lookup) : lookup_(std::move(lookup)) {}

QImage AppIconCache::image(const QString& path, int side) {
    QMutexLocker lock(&mutex_);
    const Key key{path, side};
    if (const auto it = index_.constFind(key); it != index_.cend()) {
        // Splicing relinks the node without moving it, so the iterators held in index_ stay valid.
        entries_.splice(entries_.begin(), entries_, *it);
        return (*it)->second;
    }
    ++lookups_;
    QImage found = lookup_(path, side);
    // A null image is stored too, at 0 bytes, so a path without an icon is not searched again
    // while its entry stays.
    entries_.emplace_front(key, found);
    index_.insert(key, entries_.begin());
    bytes_ += found.sizeInBytes();
    evict();
    return found;
}

// The caller holds mutex_.
void AppIconCache::evict() {
    // The newest entry stays even when it alone is over the byte budget: it is the one being shown.
    while (entries_.size() > 1 && (int(entries_.size()) > maxEntries || bytes_ > maxBytes)) {
        bytes_ -= entries_.back().second.sizeInBytes();
        // The key is read from the last node, so the index entry must go before the node does.
        index_.remove(entries_.back().first);
        entries_.pop_back();
    }
}

int AppIconCache::lookups() const {
    QMutexLocker lock(&mutex_);
    return lookups_;
}

int AppIconCache::count() const {
    QMutexLocker lock(&mutex_);
    return int(entries_.size());
}

qsizetype AppIconCache::bytes() const {
    QMutexLocker lock(&mutex_);
    return bytes_;
}

} // namespace kestrova::appicon
