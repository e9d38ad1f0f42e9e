#pragma once

#include "core/CacheEntry.h"
#include "core/CacheItem.h"
#include "core/MacUse.h"
#include "core/TrashSafety.h"
#include "ui/ActionOutcome.h"
#include "ui/ScanProgress.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::cleanup {

// Where the cache roots come from: the session's folders, or a fixture's in tests.
struct CacheLocations {
    QString home;
    QString cacheHome;      // $XDG_CACHE_HOME, else home/.cache
    QString tempDir;        // $TMPDIR, else /tmp
    QString systemCache;    // /var/cache
    QStringList tempFolders; // /tmp and /var/tmp
    // Where caches and scratch files normally live (~/.cache, /var/cache, /tmp, /var/tmp, the runtime
    // folder). A root elsewhere was named by the environment, and its items grade no lower than slow
    // to rebuild.
    QStringList usualPlaces;

    static CacheLocations session();
};

// What one trash pass did.
struct CacheTrashTally {
    QStringList failures;
    QStringList refused;
    bool asSuperuser = false; // the pass ran as root, so nothing could move at all
    quint64 bytes = 0;
    qint64 count = 0;
};

// The cache finder and cleaner: lists the top-level entries of the cache roots with their sizes and
// grades, lists any one folder for the inspector, and moves chosen direct children of a root to the
// Trash after the path guard. Nothing is deleted and the Trash is never emptied. Its state belongs to the
// main thread. Scans and trashes run one after another, so a trash that arrives during a scan waits for
// it and then reports after its own rescan.
class CacheManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one cache manager is made by the services.")
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(kestrova::ui::ScanProgress scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY lastResultChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(quint64 totalBytes READ totalBytes NOTIFY itemsChanged)
public:
    explicit CacheManager(QObject* parent = nullptr);

    // The kinds of use the grading takes into account; each operation copies it when it starts.
    QSet<core::MacUse> uses;
    // Told at the end of every trash, also when nothing moved.
    std::function<void(quint64 bytes, qint64 items)> onReclaimed;
    // Told at the end of every scan the user asked for.
    std::function<void()> onScanCompleted;

    // The items of the last scan, largest first; empty until a scan has completed.
    const QList<core::CacheItem>& items() const { return items_; }
    int itemCount() const { return int(items_.size()); }
    bool isScanning() const { return scanning_; }
    ui::ScanProgress scanProgress() const { return progress_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    ui::ActionOutcome lastResult() const { return lastResult_; }
    // The bytes of all items, a cache nested inside another listed item counted once.
    quint64 totalBytes() const { return bytesCountedOnce(items_); }

    // Scans every root unless a scan is already running or waiting, in which case it returns at once
    // and changes nothing. Only a scan the user asked for reports an outcome and calls onScanCompleted.
    QFuture<void> scan(bool userInitiated);
    // Moves the items that pass the guard with the grade of this moment, then rescans and reports.
    QFuture<void> trash(const QList<core::CacheItem>& items);
    // The entries of one folder, hidden ones included, largest first; empty for anything not a folder.
    QFuture<QList<core::CacheEntry>> listFolder(const QUrl& folder) const;

    // The session's folders by default; a test hands in a fixture's.
    void setLocations(std::function<CacheLocations()> locations) { locations_ = std::move(locations); }

    // The parts of the work, public for tests and for the callers that share them.
    // The roots in order, resolved, checked by the guard and deduplicated; reads the file system. A root
    // the environment named (the cache home, the temporary folder) that the guard refuses is logged.
    static QList<QUrl> roots(const CacheLocations& locations);
    // Whether the items of `rootPath` (canonical) lie outside every usual cache and temp place, so the
    // environment alone made it a root.
    static bool isUnusualRoot(const QString& rootPath, const CacheLocations& locations);
    static QList<core::CacheItem> scanWorker(const QUrl& root, const QSet<core::MacUse>& uses, const QString& home,
                                             bool unusualRoot = false);
    static QList<core::CacheEntry> listWorker(const QUrl& folder, const QSet<core::MacUse>& uses,
                                              bool unusualRoot = false);
    // `unusualRoots` are the canonical roots whose items grade no lower than slow to rebuild.
    static CacheTrashTally trashWorker(const QList<core::CacheItem>& items, const QSet<core::MacUse>& uses,
                                       const QStringList& rootPaths, const core::TrashSafety& safety,
                                       const QStringList& unusualRoots = {});
    // The item's own grade raised to the floor of the user's trades.
    static core::ReclaimVerdict grade(const QUrl& url, bool isDirectory, quint64 sizeBytes,
                                      const std::optional<QDateTime>& modified, const QSet<core::MacUse>& uses,
                                      const QDateTime& now, bool unusualRoot = false);
    // The path to move when the item may go: a direct child of a root (never a root itself), not
    // protected, and allowed by the shared rules; the checked parent plus the item's own name, so a link
    // moves as the link. Absent when refused.
    static std::optional<QString> trashPath(const QUrl& item, const QStringList& rootPaths, core::ReclaimRank rank,
                                            const core::TrashSafety& safety);
    static bool canTrash(const QUrl& item, const QStringList& rootPaths, core::ReclaimRank rank,
                         const core::TrashSafety& safety) {
        return trashPath(item, rootPaths, rank, safety).has_value();
    }
    // The report lines of a pass: the refusals first, then each failure; absent when there are none.
    static std::optional<QString> reportFor(const CacheTrashTally& tally);
    // The sum of sizes over `items`, skipping any item that lies inside another of them.
    static quint64 bytesCountedOnce(const QList<core::CacheItem>& items);

signals:
    void itemsChanged();
    void isScanningChanged();
    void scanProgressChanged();
    void lastErrorChanged();
    void lastResultChanged();

private:
    QFuture<void> enqueue(std::function<QFuture<void>()> operation);
    QFuture<void> runScan(bool userInitiated);
    void setScanning(bool v);
    void setProgress(ui::ScanProgress p);
    void setLastError(std::optional<QString> e);

    QList<core::CacheItem> items_;
    bool scanning_ = false;
    bool scanRequested_ = false;
    ui::ScanProgress progress_;
    std::optional<QString> lastError_;
    ui::ActionOutcome lastResult_;
    std::function<CacheLocations()> locations_;
    QFuture<void> tail_;
};

} // namespace kestrova::cleanup
