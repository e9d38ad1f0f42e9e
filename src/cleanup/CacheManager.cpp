/*
 * Finds the cache folders of the session, measures and grades what lies directly in them, and
 * moves chosen items to the Trash. Scans and moves are chained one behind the other on a single
 * tail future, while folder listings run beside that chain. The heavy work sits in worker
 * functions on the pool, which get copies of the locations and uses rather than reading members;
 * their results return to this object's thread, where the state is changed and signalled. A move
 * works out the roots and grades afresh, then ends with a quiet scan, so the list matches the disk
 * again.
 */
#include "cleanup/CacheManager.h"

#include "core/CacheItemVerdict.h"
#include "core/DiskUsage.h"
#include "core/Formatters.h"
#include "core/LifecycleLog.h"
#include "core/Log.h"
#include "core/PathCanonical.h"
#include "core/Plural.h"
#include "core/WorkPool.h"
#include "platform/AppPaths.h"
#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "storage/TradeCaches.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace kestrova::cleanup {
using core::CacheEntry;
using core::CacheItem;
using core::ReclaimRank;
using core::lifecycle;

namespace {
using core::canonicalOf;

// cleanPath folds doubled slashes, so "/home/u/" and ".cache" give "/home/u/.cache".
QString joined(const QString& base, const QString& relative) {
    return QDir::cleanPath(base + QLatin1Char('/') + relative);
}

std::optional<QDateTime> accessDate(const std::optional<platform::EntryFacts>& f) {
    return f ? f->accessed : std::nullopt;
}

} // namespace

CacheLocations CacheLocations::session() {
    CacheLocations l;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    l.home = platform::port<platform::AppPaths>().homeDir();
    const QString xdgCache = env.value(QStringLiteral("XDG_CACHE_HOME"));
    // An unset variable reads as an empty string, which is not absolute, so unset and relative
    // values both fall back to the home's .cache.
    l.cacheHome = QDir::isAbsolutePath(xdgCache) ? xdgCache : joined(l.home, QStringLiteral(".cache"));
    l.tempDir = QDir::tempPath();
    l.systemCache = QStringLiteral("/var/cache");
    l.tempFolders = {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    // The usual places are spelt out rather than taken from cacheHome or tempDir. A cache folder
    // that the environment moves elsewhere is therefore not usual merely because it is in use.
    // Without a home, the joined path would be "/.cache", so it is left out.
    if (!l.home.isEmpty()) l.usualPlaces << joined(l.home, QStringLiteral(".cache"));
    l.usualPlaces << l.systemCache << l.tempFolders;
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime)) l.usualPlaces << runtime;
    return l;
}

// The function is stored, not its result, so each scan, move and listing asks for the locations
// again. The tail starts as a finished future, which lets the first operation begin without
// waiting for another.
CacheManager::CacheManager(QObject* parent)
    : QObject(parent), locations_(&CacheLocations::session), tail_(QtFuture::makeReadyFuture()) {
    qCDebug(lifecycle).noquote() << "CacheManager constructed";
}

// Roots ---------------------------------------------------------------------------------------------

QList<QUrl> CacheManager::roots(const CacheLocations& l) {
    // Order matters: when two candidates resolve to the same folder, the first one makes the root.
    // Roots may also lie inside each other, as a browser's cache does inside the cache home, so
    // the same bytes can appear under two items; bytesCountedOnce() deals with that overlap.
    QStringList candidates{l.cacheHome, l.systemCache, l.tempDir};
    candidates += l.tempFolders;

    // Browser caches of their own, native, Flatpak and Snap, kept only where they exist.
    const QString c = l.cacheHome;
    const QString h = l.home;
    const QStringList browserFolders{
        joined(c, "google-chrome/Default/Cache"),
        joined(c, "google-chrome/Default/Code Cache"),
        joined(c, "chromium/Default/Cache"),
        joined(c, "chromium/Default/Code Cache"),
        joined(c, "microsoft-edge/Default/Cache"),
        joined(c, "BraveSoftware/Brave-Browser/Default/Cache"),
        joined(c, "vivaldi/Default/Cache"),
        joined(c, "opera"),
        joined(c, "epiphany"),
        joined(h, ".var/app/com.google.Chrome/cache/google-chrome/Default/Cache"),
        joined(h, ".var/app/org.chromium.Chromium/cache/chromium/Default/Cache"),
        joined(h, "snap/chromium/common/.cache/chromium/Default/Cache"),
    };
    for (const QString& folder : browserFolders)
        if (platform::entryFacts(folder)) candidates << folder;
    // Each Firefox profile's cache2.
    for (const QString& profiles : {joined(c, "mozilla/firefox"), joined(h, ".var/app/org.mozilla.firefox/cache/mozilla/firefox"),
                                    joined(h, "snap/firefox/common/.cache/mozilla/firefox")}) {
        const auto listed = platform::listDirectory(profiles, true);
        // A browser that is not installed this way has no such folder, and the other places are
        // still tried.
        if (!listed) continue;
        for (const platform::ListedEntry& e : *listed) {
            // Entries that are not profiles need no test of their own: nothing exists at "/cache2"
            // below a plain file, so they drop out on the next line.
            const QString cache2 = e.path + QStringLiteral("/cache2");
            if (platform::entryFacts(cache2)) candidates << cache2;
        }
    }

    // The shared guard decides which folders are never a root, nor hold or lie in one.
    const core::TrashSafety safety = core::TrashSafety::current(l.home);
    QStringList seen;
    QList<QUrl> result;
    for (const QString& candidate : candidates) {
        const QString r = canonicalOf(candidate);
        // Compared in resolved form, so a temp directory of "/tmp" and the fixed "/tmp", or a link
        // to it, make one root and its items are not listed twice.
        if (r.isEmpty() || seen.contains(r)) continue;
        // A refused folder is not put in the seen list; another candidate that resolves to it is
        // put to the same test and refused again.
        if (const auto refusal = safety.rootRefusal(r)) {
            // Only the folders the environment names are worth a line; the rest follow from them.
            if (candidate == l.cacheHome) core::logCleanerRootRefused(QStringLiteral("XDG_CACHE_HOME"), *refusal);
            else if (candidate == l.tempDir) core::logCleanerRootRefused(QStringLiteral("TMPDIR"), *refusal);
            continue;
        }
        seen << r;
        result << QUrl::fromLocalFile(r);
    }
    return result;
}

bool CacheManager::isUnusualRoot(const QString& rootPath, const CacheLocations& l) {
    // A root is usual when it equals a usual place or lies inside one. With "/tmp" among the
    // places, "/tmp/x" is usual, while "/data/c" is unusual unless some place holds it. The places
    // are resolved here but the root is not, so callers must pass a resolved path. A place that
    // does not resolve vouches for nothing.
    return std::none_of(l.usualPlaces.cbegin(), l.usualPlaces.cend(), [&](const QString& place) {
        const QString c = canonicalOf(place);
        return !c.isEmpty() && core::isPathSameOrInside(rootPath, c);
    });
}

// Grading -------------------------------------------------------------------------------------------

core::ReclaimVerdict CacheManager::grade(const QUrl& url, bool isDirectory, quint64 sizeBytes,
                                         const std::optional<QDateTime>& modified, const QSet<core::MacUse>& uses,
                                         const QDateTime& now, bool unusualRoot) {
    // The rank can only rise from here on: first to the minimum for an unusual root, then to the
    // minimum set for the name. Each step compares raw values, so the order of the ReclaimRank
    // values is part of the rule.
    core::ReclaimVerdict own = core::cacheItemVerdict(url, isDirectory, sizeBytes, modified, now);
    // Only the environment calls this folder a cache: what lies in it may be anything, so nothing in it
    // is picked as rebuilding on its own.
    if (unusualRoot && core::rawValue(own.rank) < core::rawValue(ReclaimRank::rebuildsSlowly))
        own = {ReclaimRank::rebuildsSlowly,
               QStringLiteral("Only the session's settings name this folder a cache. Check what it is before "
                              "moving it.")};
    // A folder's URL may end in a slash; left there, the name would be empty and the lookup by
    // name would miss it.
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const auto floor = storage::TradeCaches::floor(name, uses);
    // Only a strictly higher minimum replaces the verdict. On a tie the item keeps its own reason
    // text.
    if (floor && core::rawValue(floor->rank) > core::rawValue(own.rank)) return *floor;
    return own;
}

// Scan ----------------------------------------------------------------------------------------------

QList<CacheItem> CacheManager::scanWorker(const QUrl& root, const QSet<core::MacUse>& uses, const QString& home,
                                          bool unusualRoot) {
    const QString rootPath = root.toLocalFile();
    const auto listed = platform::listDirectory(rootPath, false);
    if (!listed || listed->isEmpty()) return {};
    QStringList paths;
    paths.reserve(listed->size());
    for (const platform::ListedEntry& e : *listed) paths << e.path;
    // All paths are measured in one request, and result() blocks until it is done. That is why
    // this function belongs on a pool thread and not on the one that draws.
    const core::DiskUsageTable sizes = core::measureDiskUsage(paths).result();
    const QString owner = core::abbreviatedHomePath(root, home);
    QList<CacheItem> items;
    items.reserve(listed->size());
    for (const platform::ListedEntry& e : *listed) {
        CacheItem item;
        item.url = QUrl::fromLocalFile(e.path);
        item.name = platform::displayPath(e.name);
        // A path missing from the table counts as 0 bytes, and the item is still listed.
        item.sizeBytes = sizes.value(e.path, 0);
        // An entry whose facts could not be read keeps the default values of CacheItem and is
        // graded with those.
        if (e.facts) {
            item.modificationDate = e.facts->modified;
            item.isDirectory = e.facts->isDirectory;
        }
        item.lastAccessDate = accessDate(e.facts);
        item.owner = owner;
        item.verdict = grade(item.url, item.isDirectory, item.sizeBytes, item.modificationDate, uses,
                             QDateTime::currentDateTimeUtc(), unusualRoot);
        items << std::move(item);
    }
    return items;
}

QFuture<void> CacheManager::scan(bool userInitiated) {
    // One scan at a time: a request while one runs or waits changes nothing.
    if (scanning_ || scanRequested_) return QtFuture::makeReadyFuture();
    scanRequested_ = true;
    return enqueue([this, userInitiated] {
        // Cleared just before runScan() sets scanning_ on the same thread, so no second request
        // can slip in between.
        scanRequested_ = false;
        return runScan(userInitiated);
    });
}

QFuture<void> CacheManager::runScan(bool userInitiated) {
    setScanning(true);
    setProgress(ui::ScanProgress::indeterminate());
    // Read once, so finding the roots and judging them unusual rest on the same locations for the
    // whole scan.
    const CacheLocations locations = locations_();
    return QtConcurrent::run(core::workPool(), [locations] { return roots(locations); })
        .then(this,
              [this, locations, home = locations.home](QList<QUrl> found) {
                  const int n = int(found.size());
                  setProgress(ui::ScanProgress::determinate(0, n));
                  // Copied on this object's thread, so the pool never reads the member while it
                  // may be changing.
                  const QSet<core::MacUse> copied = uses;
                  // One root after another, each off the main thread; the roots are few, so the chain
                  // is short.
                  auto collected = std::make_shared<QList<CacheItem>>();
                  // With no roots the loop adds nothing, and this finished future leads straight
                  // to the sort of an empty list.
                  QFuture<void> chain = QtFuture::makeReadyFuture();
                  for (int i = 0; i < n; ++i) {
                      chain = chain
                                  .then(core::workPool(),
                                        [root = found[i], copied, home, locations] {
                                            return scanWorker(root, copied, home,
                                                              isUnusualRoot(root.toLocalFile(), locations));
                                        })
                                  .then(this, [this, collected, i, n](QList<CacheItem> items) {
                                      *collected += std::move(items);
                                      // Of four roots, the second to finish has i = 1 and reports
                                      // 2 of 4. Appending needs no lock, because these steps all
                                      // run on this object's thread.
                                      setProgress(ui::ScanProgress::determinate(std::min(i + 1, n), n));
                                  });
                  }
                  // Runs after the last append, so the shared list can be moved out instead of
                  // copied.
                  return chain.then(core::workPool(), [collected] {
                      QList<CacheItem> all = std::move(*collected);
                      // Stable, so items of equal size stay in the order of their roots and
                      // listings and do not swap places between scans of an unchanged disk.
                      std::stable_sort(all.begin(), all.end(), [](const CacheItem& a, const CacheItem& b) {
                          return a.sizeBytes > b.sizeBytes;
                      });
                      return all;
                  });
              })
        .unwrap()
        .then(this, [this, userInitiated](QList<CacheItem> all) {
            items_ = std::move(all);
            emit itemsChanged();
            // Clears the report of an earlier move as well, so a move has to set its own report
            // after its scan.
            setLastError(std::nullopt);
            // The scan that follows a move skips this block; otherwise it would replace the "Cache
            // trashed" result the user has just earned.
            if (userInitiated) {
                if (onScanCompleted) onScanCompleted();
                const qint64 n = items_.size();
                lastResult_ = ui::ActionOutcome::make(
                    ui::ActionTier::resolve, QStringLiteral("Cache scan complete"),
                    ui::ActionValue::makeCounting(double(n), core::plural(n, "item", "items"), 0),
                    core::formatBytes(totalBytes()) + QStringLiteral(" reclaimable"));
                emit lastResultChanged();
            }
            // Comes after the new items are in place, so whoever reacts to the end of the scan
            // reads the finished list.
            setScanning(false);
            setProgress(ui::ScanProgress::indeterminate());
            qCDebug(lifecycle).noquote() << "CacheManager scanned" << items_.size() << "items";
        });
}

// Trash ---------------------------------------------------------------------------------------------

std::optional<QString> CacheManager::trashPath(const QUrl& item, const QStringList& rootPaths, ReclaimRank rank,
                                               const core::TrashSafety& safety) {
    if (rank == ReclaimRank::protected_) return std::nullopt;
    // A direct child of a root, never a root itself.
    const auto entry = core::movedEntry(item);
    // With ~/.cache and ~/.cache/opera both roots, ~/.cache/foo passes and ~/.cache/foo/bar fails,
    // as its parent is no root. ~/.cache/opera fails too: its parent is a root, but so is the
    // folder itself.
    if (!entry || rootPaths.contains(entry->resolved) || !rootPaths.contains(entry->parent)) return std::nullopt;
    // The last word lies with the shared rules, and the path they return, not the item's URL, is
    // the one that gets moved.
    return safety.trashPath(item);
}

CacheTrashTally CacheManager::trashWorker(const QList<CacheItem>& items, const QSet<core::MacUse>& uses,
                                          const QStringList& rootPaths, const core::TrashSafety& safety,
                                          const QStringList& unusualRoots) {
    CacheTrashTally tally;
    // Changes only the wording of the report; the refusals themselves come from trashPath().
    tally.asSuperuser = safety.effectiveUid == 0;
    const std::shared_ptr<platform::Trash> bin = platform::portShared<platform::Trash>();
    for (const CacheItem& item : items) {
        // The grade of this moment decides, never the one the page showed.
        const QString parent = canonicalOf(QFileInfo(item.url.toLocalFile()).absolutePath());
        // Size and date are those the scan recorded; the uses, the clock and the unusual roots are
        // the ones of the move.
        const ReclaimRank rank = grade(item.url, item.isDirectory, item.sizeBytes, item.modificationDate, uses,
                                       QDateTime::currentDateTimeUtc(), unusualRoots.contains(parent))
                                     .rank;
        const auto path = trashPath(item.url, rootPaths, rank, safety);
        // Refusals and failures are kept apart for the report, and neither stops the items that
        // follow.
        if (!path) {
            tally.refused << item.name;
            continue;
        }
        if (const auto failure = bin->moveToTrash(*path)) {
            tally.failures << item.name + QStringLiteral(": ") + *failure;
            continue;
        }
        // Reached only when moveToTrash() returned no failure text, so the tally holds just what
        // really moved.
        tally.bytes += item.sizeBytes;
        tally.count += 1;
    }
    return tally;
}

// Refused names share one line and each failure gets its own: two refusals and one failure make
// two lines. With neither there is no report, and the error shown is cleared.
std::optional<QString> CacheManager::reportFor(const CacheTrashTally& tally) {
    QStringList lines;
    // As root every item is refused whatever folder it lies in; saying so names the real reason.
    if (!tally.refused.isEmpty())
        lines << (tally.asSuperuser ? QStringLiteral("Nothing is moved while Kestrova runs as root: ")
                                    : QStringLiteral("Refused (outside cache folders): ")) +
                     tally.refused.join(QStringLiteral(", "));
    lines += tally.failures;
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

QFuture<void> CacheManager::trash(const QList<CacheItem>& chosen) {
    return enqueue([this, chosen] {
        // Read when the move's turn comes, not when it was asked for. The chosen items, in
        // contrast, are fixed at the request.
        const CacheLocations locations = locations_();
        const QSet<core::MacUse> copied = uses;
        return QtConcurrent::run(core::workPool(), [locations, chosen, copied] {
                   QStringList rootPaths, unusual;
                   // The roots are worked out again, so an item whose folder has stopped being a
                   // root since the scan is refused.
                   for (const QUrl& r : roots(locations)) {
                       rootPaths << core::canonicalPath(r);
                       if (isUnusualRoot(rootPaths.last(), locations)) unusual << rootPaths.last();
                   }
                   return trashWorker(chosen, copied, rootPaths, core::TrashSafety::current(locations.home),
                                      unusual);
               })
            .then(this,
                  [this](CacheTrashTally tally) {
                      qCDebug(lifecycle).noquote() << "CacheManager trashed" << tally.count << "refused"
                                                   << tally.refused.size() << "failed" << tally.failures.size();
                      if (onReclaimed) onReclaimed(tally.bytes, tally.count);
                      // When nothing moved, the previous result stays, and the report alone tells
                      // what happened.
                      if (tally.count > 0) {
                          lastResult_ = ui::ActionOutcome::make(
                              ui::ActionTier::payoff, QStringLiteral("Cache trashed"),
                              ui::ActionValue::bytes(tally.bytes),
                              QStringLiteral("%1 %2 moved to the Trash")
                                  .arg(tally.count)
                                  .arg(core::plural(tally.count, "item", "items")));
                          emit lastResultChanged();
                      }
                      const std::optional<QString> report = reportFor(tally);
                      // Calls runScan() and not scan(): a queued scan would wait for this move to
                      // finish while the move waited for the scan, and neither would end. The
                      // report is set afterwards because the scan clears the last error.
                      return runScan(false).then(this, [this, report] { setLastError(report); });
                  })
            .unwrap();
    });
}

// Folder listing ------------------------------------------------------------------------------------

QList<CacheEntry> CacheManager::listWorker(const QUrl& folder, const QSet<core::MacUse>& uses, bool unusualRoot) {
    const QString path = folder.toLocalFile();
    const auto facts = platform::entryFacts(path);
    // A plain file or a vanished folder gives an empty list rather than an error, the same answer
    // as for a folder with nothing in it.
    if (!facts || !facts->isDirectory) return {};
    const auto listed = platform::listDirectory(path, true);
    if (!listed || listed->isEmpty()) return {};
    QStringList paths;
    for (const platform::ListedEntry& e : *listed) paths << e.path;
    const core::DiskUsageTable sizes = core::measureDiskUsage(paths).result();
    QList<CacheEntry> entries;
    entries.reserve(listed->size());
    for (const platform::ListedEntry& e : *listed) {
        CacheEntry entry;
        entry.url = QUrl::fromLocalFile(e.path);
        entry.name = platform::displayPath(e.name);
        entry.sizeBytes = sizes.value(e.path, 0);
        if (e.facts) {
            entry.isDirectory = e.facts->isDirectory;
            entry.modificationDate = e.facts->modified;
        }
        entry.childCount = entry.isDirectory ? platform::directoryNameCount(e.path) : 0;
        // The whole listing is graded with the flag of the root it lies in, so going deeper into
        // an unusual root does not lower a rank.
        entry.verdict = grade(entry.url, entry.isDirectory, entry.sizeBytes, entry.modificationDate, uses,
                              QDateTime::currentDateTimeUtc(), unusualRoot);
        entries << std::move(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CacheEntry& a, const CacheEntry& b) { return a.sizeBytes > b.sizeBytes; });
    return entries;
}

QFuture<QList<CacheEntry>> CacheManager::listFolder(const QUrl& folder) const {
    // Not queued, so a folder can be opened while a scan or move is running. The uses and
    // locations are copied as the task is created, before it leaves the calling thread.
    return QtConcurrent::run(core::workPool(), [folder, copied = uses, locations = locations_()] {
        // A folder inside a root the environment alone named keeps that root's floor.
        const QString path = canonicalOf(folder.toLocalFile());
        bool unusual = false;
        for (const QUrl& r : roots(locations)) {
            const QString root = core::canonicalPath(r);
            // Roots can be nested, so several may hold the folder; a single unusual one among them
            // is enough.
            if (core::isPathSameOrInside(path, root)) unusual = unusual || isUnusualRoot(root, locations);
        }
        return listWorker(folder, copied, unusual);
    });
}

// State ---------------------------------------------------------------------------------------------

quint64 CacheManager::bytesCountedOnce(const QList<CacheItem>& items) {
    QSet<QString> ids;
    // All ids are gathered before any sum is made, since a folder may come after the items inside
    // it.
    for (const CacheItem& i : items) ids.insert(i.identity());
    quint64 sum = 0;
    for (const CacheItem& i : items) {
        QString up = i.identity();
        bool nested = false;
        // Cuts one path component at a time and looks for a listed ancestor. With "/c/a" at 10 MB
        // and "/c/a/b" at 4 MB, the second is cut to "/c/a", found and skipped, so the sum is 10
        // MB and not 14. The walk ends at the first component; "/" itself is never looked up.
        for (qsizetype slash = up.lastIndexOf(QLatin1Char('/')); slash > 0 && !nested;
             slash = up.lastIndexOf(QLatin1Char('/'))) {
            up.truncate(slash);
            nested = ids.contains(up);
        }
        if (!nested) sum += i.sizeBytes;
    }
    return sum;
}

QFuture<void> CacheManager::enqueue(std::function<QFuture<void>()> operation) {
    // unwrap() makes the tail finish with the operation's own future. Without it the tail would
    // finish as soon as the operation had started, and the next would run beside it. The tail has
    // no lock, so this must be called on the object's own thread.
    tail_ = tail_.then(this, [operation] { return operation(); }).unwrap();
    return tail_;
}

void CacheManager::setScanning(bool v) {
    if (scanning_ == v) return;
    scanning_ = v;
    emit isScanningChanged();
}

void CacheManager::setProgress(ui::ScanProgress p) {
    // Every assignment is announced, also one that repeats the value.
    progress_ = p;
    emit scanProgressChanged();
}

void CacheManager::setLastError(std::optional<QString> e) {
    // A move without a report clears what its scan has already cleared, and this keeps that from
    // sending a second signal.
    if (lastError_ == e) return;
    lastError_ = std::move(e);
    emit lastErrorChanged();
}

} // namespace kestrova::cleanup
