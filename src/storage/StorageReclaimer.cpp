/*
 * Reviews one storage location at a time: lists its top-level children on the work pool, sizes and
 * grades them, publishes the list on this object's thread, and later moves chosen entries to the
 * Trash. begin() and reset() replace the review state, while rescan() renews just the entries.
 * scanToken_ ties a listing to the request that started it, so a slow one cannot overwrite a newer
 * one. A trash pass works on copies in a worker, returns through finishTrash() to publish its
 * tally, and ends with a rescan. The private setters emit only when the value really changes.
 */
#include "storage/StorageReclaimer.h"

#include "core/CacheItemVerdict.h"
#include "core/Formatters.h"
#include "core/LifecycleLog.h"
#include "core/Plural.h"
#include "core/TrashSafety.h"
#include "core/WorkPool.h"
#include "platform/AppPaths.h"
#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/Trash.h"
#include "storage/ReclaimGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace kestrova::storage {
using core::ReclaimRank;
using core::lifecycle;

namespace {

// A missing path, a plain file and a failed listing give the same empty list as an empty folder,
// so callers cannot tell these cases apart.
QStringList childPaths(const QString& folder) {
    const auto facts = platform::entryFacts(folder);
    if (!facts || !facts->isDirectory) return {};
    // Hidden and special files too, and names that are not UTF-8: the review shows everything the folder
    // holds.
    const auto listed = platform::listDirectory(folder, true);
    if (!listed) return {};
    QStringList paths;
    paths.reserve(listed->size());
    for (const platform::ListedEntry& e : *listed) paths << e.path;
    return paths;
}

} // namespace

StorageReclaimer::StorageReclaimer(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "StorageReclaimer constructed";
}

void StorageReclaimer::setLocation(std::optional<StorageLocation> location) {
    if (location_ == location) return;
    location_ = std::move(location);
    emit locationChanged();
}

quint64 StorageReclaimer::rebuildableBytes() const {
    quint64 sum = 0;
    for (const ReclaimEntry& e : entries_)
        if (e.verdict.rank == ReclaimRank::rebuilds) sum += e.sizeBytes;
    return sum;
}

// The old entries, message and trash flag go before the listing starts, so nothing from an earlier
// review stays on show while the new location is being measured.
QFuture<void> StorageReclaimer::begin(const StorageLocation& location) {
    setLocation(location);
    setEntries({});
    setLastMessage(std::nullopt);
    setTrashedAnything(false);
    return rescan();
}

QFuture<void> StorageReclaimer::rescan() {
    if (!location_) return QtFuture::makeReadyFuture();
    // With listing 4 still running, a second call takes token 5. When 4 arrives it differs from 5
    // and returns early, leaving the scanning flag alone because that now belongs to 5.
    const qint64 token = ++scanToken_;
    setScanning(true);
    const StorageLocation listed = *location_;
    // Passing this as the context runs the continuation on this object's thread and cancels it if
    // the object is destroyed first, so the members can be touched without a lock.
    return listEntries(listed).then(this, [this, token, listed](QList<ReclaimEntry> entries) {
        // A newer listing or a reset since: this one is dropped.
        if (token != scanToken_) return;
        setScanning(false);
        // setLocation() is public and does not advance the token, so the path is compared as well:
        // entries of one folder must not appear under another.
        if (location_ && location_->path == listed.path) setEntries(std::move(entries));
    });
}

void StorageReclaimer::reset() {
    // Advancing the token drops a listing in flight. Its continuation will then not clear the
    // scanning flag, so that is done here. A running trash pass is not stopped: trashing_ stays
    // set until its chain ends.
    ++scanToken_;
    setScanning(false);
    setLocation(std::nullopt);
    setEntries({});
    setLastMessage(std::nullopt);
    setTrashedAnything(false);
}

QFuture<void> StorageReclaimer::trash(const QList<ReclaimEntry>& entries) {
    if (!location_ || trashing_) return QtFuture::makeReadyFuture();
    // Set before the work leaves this thread, so a second call made meanwhile returns at once and
    // two passes never overlap.
    setTrashing(true);
    const StorageLocation location = *location_;
    // The worker gets copies and touches no member. The middle step returns the future of the
    // rescan, and unwrap() makes the last step wait for it, so isTrashing falls only after the
    // relisting has ended. If the review was reset meanwhile, rescan() is ready immediately.
    return QtConcurrent::run(core::workPool(), [entries, location] { return trashWorker(entries, location); })
        .then(this,
              [this](ReclaimTally tally) {
                  finishTrash(tally);
                  return rescan();
              })
        .unwrap()
        .then(this, [this] { setTrashing(false); });
}

QFuture<QList<ReclaimEntry>> StorageReclaimer::listEntries(const StorageLocation& location) {
    return QtConcurrent::run(core::workPool(), [path = location.path] { return childPaths(path); })
        .then([location](QStringList children) {
            if (children.isEmpty()) return QtFuture::makeReadyFuture(QList<ReclaimEntry>{});
            return core::measureDiskUsage(children).then(
                core::workPool(), [children, location](core::DiskUsageTable sizes) {
                    // One time for the whole listing, so all its entries are graded against the
                    // same moment.
                    const QDateTime now = QDateTime::currentDateTimeUtc();
                    QList<ReclaimEntry> entries;
                    entries.reserve(children.size());
                    for (const QString& child : children) entries << makeEntry(child, sizes, location, now);
                    // Largest first; the stable sort keeps entries of equal size in the order the
                    // folder listing gave them.
                    std::stable_sort(entries.begin(), entries.end(),
                                     [](const ReclaimEntry& a, const ReclaimEntry& b) { return a.sizeBytes > b.sizeBytes; });
                    return entries;
                });
        })
        .unwrap();
}

ReclaimEntry StorageReclaimer::makeEntry(const QString& path, const core::DiskUsageTable& sizes,
                                         const StorageLocation& location, const QDateTime& now) {
    ReclaimEntry e;
    e.url = QUrl::fromLocalFile(path);
    // A link is never a folder here: it moves as the link.
    if (const auto facts = platform::entryFacts(path)) {
        e.isDirectory = facts->isDirectory;
        e.modificationDate = facts->modified;
    }
    // A child absent from the measurement counts as 0 bytes rather than being left out.
    e.sizeBytes = sizes.value(path, 0);
    e.name = platform::displayPath(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    if (e.isDirectory) e.childCount = platform::directoryNameCount(path);
    // Graded last because the verdict depends on the type, size and date filled in above.
    e.verdict = grade(e.url, e.isDirectory, e.sizeBytes, e.modificationDate, location, now);
    return e;
}

core::ReclaimVerdict StorageReclaimer::grade(const QUrl& url, bool isDirectory, quint64 sizeBytes,
                                             const std::optional<QDateTime>& modified,
                                             const StorageLocation& location, const QDateTime& now) {
    // The location's rank is a floor under the item's own. With ranks as numbers, an item at 1 in
    // a location at 2 becomes 2 with the location's reason, while an item at 2 or 3 keeps its own
    // verdict.
    core::ReclaimVerdict v = core::cacheItemVerdict(url, isDirectory, sizeBytes, modified, now);
    if (v.rank < location.rank) v = core::ReclaimVerdict{location.rank, location.reason};
    return v;
}

ReclaimTally StorageReclaimer::trashWorker(const QList<ReclaimEntry>& entries, const StorageLocation& location) {
    ReclaimTally tally;
    const QString home = platform::port<platform::AppPaths>().homeDir();
    // The shared guard refuses the program's own files; no bundle of its own is needed here.
    const core::TrashSafety safety = core::TrashSafety::current(home);
    const std::shared_ptr<platform::Trash> trash = platform::portShared<platform::Trash>();
    // Each entry ends in exactly one place: refused, failures, or count and bytes. A refusal or
    // failure does not stop the entries after it.
    for (const ReclaimEntry& entry : entries) {
        // The grade of this moment decides, never the one shown in the sheet.
        const core::ReclaimVerdict fresh = grade(entry.url, entry.isDirectory, entry.sizeBytes, entry.modificationDate,
                                                 location, QDateTime::currentDateTimeUtc());
        const auto path = reclaimTrashPath(entry.url, location, fresh.rank, home, std::nullopt, safety);
        if (!path) {
            tally.refused << entry.name;
            continue;
        }
        // A returned value is the failure text; an empty optional means the item was moved.
        if (const auto failure = trash->moveToTrash(*path)) {
            tally.failures << entry.name + QStringLiteral(": ") + *failure;
            continue;
        }
        tally.count += 1;
        tally.bytes += entry.sizeBytes;
    }
    return tally;
}

QString StorageReclaimer::messageFor(const ReclaimTally& t) {
    QStringList parts;
    parts << QStringLiteral("Moved %1 (%2) to the Trash.")
                 .arg(core::counted(t.count, QStringLiteral("item")), core::formatBytes(t.bytes));
    if (!t.refused.isEmpty()) {
        const qsizetype r = t.refused.size();
        // Five refusals name the first three and add an ellipsis. The names and the ellipsis go in
        // through one two-argument call, so a name that contains "%3" is not taken for a
        // placeholder.
        parts << QStringLiteral("Refused %1: %2%3.")
                     .arg(r)
                     .arg(t.refused.mid(0, 3).join(QStringLiteral(", ")), r >= 4 ? QStringLiteral("…") : QString());
    }
    if (!t.failures.isEmpty()) parts << QStringLiteral("Failed: ") + t.failures.join(QStringLiteral("; "));
    return parts.join(QLatin1Char(' '));
}

void StorageReclaimer::finishTrash(const ReclaimTally& tally) {
    qCDebug(lifecycle).noquote() << "StorageReclaimer trashed" << tally.count << "refused" << tally.refused.size()
                                 << "failed" << tally.failures.size();
    if (tally.count > 0) setTrashedAnything(true);
    // The callback also runs for a pass that moved nothing, with zeros. lastResult_ is replaced
    // only when something moved, so an earlier success stays.
    if (onReclaimed) onReclaimed(tally.bytes, tally.count);
    if (tally.count > 0) {
        lastResult_ = ui::ActionOutcome::make(ui::ActionTier::payoff, QStringLiteral("Space reclaimed"),
                                              ui::ActionValue::bytes(tally.bytes),
                                              core::counted(tally.count, QStringLiteral("item")) +
                                                  QStringLiteral(" moved to the Trash"));
        emit lastResultChanged();
    }
    setLastMessage(messageFor(tally));
}

void StorageReclaimer::setEntries(QList<ReclaimEntry> entries) {
    if (entries_ == entries) return;
    entries_ = std::move(entries);
    emit entriesChanged();
}

void StorageReclaimer::setScanning(bool v) {
    if (scanning_ == v) return;
    scanning_ = v;
    emit isScanningChanged();
}

void StorageReclaimer::setTrashing(bool v) {
    if (trashing_ == v) return;
    trashing_ = v;
    emit isTrashingChanged();
}

void StorageReclaimer::setLastMessage(std::optional<QString> m) {
    if (lastMessage_ == m) return;
    lastMessage_ = std::move(m);
    emit lastMessageChanged();
}

void StorageReclaimer::setTrashedAnything(bool v) {
    if (trashedAnything_ == v) return;
    trashedAnything_ = v;
    emit trashedAnythingChanged();
}

} // namespace kestrova::storage
