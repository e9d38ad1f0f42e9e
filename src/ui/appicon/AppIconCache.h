#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <functional>
#include <list>

namespace kestrova::appicon {

// The one process-wide store of application icons, for the lists that redraw on every sample: each
// (path, size) is looked up and decoded once while its entry stays. Bounded by entries and by bytes;
// the least recently used entries make room. Safe from any thread (the lookup runs under its lock, so
// two views asking for the same icon at once cause one lookup).
class AppIconCache {
public:
    // The image for a location at `side` pixels square; a null image stands for "the generic glyph".
    using Lookup = std::function<QImage(const QString& path, int side)>;

    static constexpr int maxEntries = 512;
    static constexpr qsizetype maxBytes = 32 * 1024 * 1024;

    // Created on first use with the desktop's icon theme; the first call must come from the main thread
    // (installAppIcons makes it), where the theme's name is read.
    static AppIconCache& shared();
    explicit AppIconCache(Lookup lookup);

    QImage image(const QString& path, int side);

    int lookups() const;
    int count() const;
    qsizetype bytes() const;

private:
    struct Key {
        QString path;
        int side;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.path, key.side); }
    using Entries = std::list<std::pair<Key, QImage>>;

    void evict();

    mutable QMutex mutex_;
    Lookup lookup_;
    Entries entries_; // most recently used first
    QHash<Key, Entries::iterator> index_;
    qsizetype bytes_ = 0;
    int lookups_ = 0;
};

} // namespace kestrova::appicon
