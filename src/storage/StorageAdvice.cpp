/*
 * Turns the sizes of a few user folders into storage advices. Each builder gives listThenMeasure a
 * folder, a choice of paths to measure and a function that makes an advice from the sizes, or none
 * when they stay below its threshold. Listing and building run on the shared work pool, so the
 * caller gets a future at once. The overloads without arguments fill in the user's folders and the
 * real disk measurement. Nothing here moves or deletes a file: the buttons just carry actions for
 * others to carry out.
 */
#include "storage/StorageAdvice.h"

#include "core/Formatters.h"
#include "core/Plural.h"
#include "core/WorkPool.h"
#include "platform/Port.h"
#include "platform/UserFolders.h"
#include "storage/StorageCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace kestrova::storage {
namespace {

using core::Advice;
using core::AdviceAction;
using core::AdviceButton;
using core::AdviceCategory;
using core::ReclaimRank;
using core::ReclaimVerdict;
using Result = std::optional<Advice>;

// The names of a folder as full paths, in name order; empty when it is missing, not a folder or unreadable.
QStringList listing(const QString& folder, bool includeHidden) {
    // A link to a folder passes this test too, since QFileInfo follows links.
    const QFileInfo info(folder);
    if (!info.isDir()) return {};
    // System adds what AllEntries leaves out on Unix, such as sockets and broken links, so a
    // folder holding nothing else does not look empty.
    QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    if (includeHidden) filters |= QDir::Hidden;
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name : dir.entryList(filters, QDir::Name)) paths << dir.absoluteFilePath(name);
    return paths;
}

// The measurement the argument-free overloads use. Builders take it as a parameter, so a caller
// can supply sizes from elsewhere; whatever it returns must be keyed by the very path strings it
// was given, because the builders look sizes up by them.
AdviceMeasure realMeasure() {
    return [](const QStringList& paths) { return core::measureDiskUsage(paths); };
}

// Lists away from the main thread, measures what `toMeasure` picks from the listing and builds from the
// sizes; an empty listing yields none without measuring.
QFuture<Result> listThenMeasure(const std::optional<QString>& folder, bool includeHidden, AdviceMeasure measure,
                                std::function<QStringList(const QString& folder, const QStringList& listed)> toMeasure,
                                std::function<Result(const QStringList& listed, const core::DiskUsageTable&)> build,
                                const QString& listedFolder = {}) {
    // An absent folder ends here with a finished future, so the builders' callbacks never run with
    // the empty root they fall back to.
    if (!folder) return QtFuture::makeReadyFuture(Result{});
    const QString root = *folder;
    // The folder listed and the folder measured may differ: the Trash is listed by its files
    // folder but measured as a whole.
    const QString listed = listedFolder.isEmpty() ? root : listedFolder;
    // Everything the later steps need is captured by value, because this function has returned
    // long before they run. The listing step yields a future of a future, as measuring is itself
    // asynchronous; unwrap flattens it so callers wait for the advice alone.
    return QtConcurrent::run(core::workPool(), [listed, includeHidden] { return listing(listed, includeHidden); })
        .then([root, measure, toMeasure, build](QStringList names) {
            if (names.isEmpty()) return QtFuture::makeReadyFuture(Result{});
            // The build step is sent back to the pool explicitly, since the measurement may finish
            // on another thread and a builder may read files, as the Downloads one does for its
            // dates.
            return measure(toMeasure(root, names))
                .then(core::workPool(),
                      [names, build](core::DiskUsageTable sizes) { return build(names, sizes); });
        })
        .unwrap();
}

} // namespace

StorageAdviceFolders StorageAdviceFolders::current() {
    const platform::UserFolderSet folders = platform::port<platform::UserFolders>().folders();
    // Only the downloads and trash folders are filled in; the other members keep their defaults.
    // An empty data home leaves the trash unset too, rather than giving a path relative to
    // nothing.
    StorageAdviceFolders result;
    result.downloads = folders.downloads;
    if (!folders.dataHome.isEmpty()) result.trash = joinPathComponent(folders.dataHome, QStringLiteral("Trash"));
    return result;
}

QString downloadedPhrase(const QDateTime& date) {
    const QString age = core::formatAgeInDays(date);
    // Keeps the suffix off the one age that is not a length of time: "3 days" becomes "Downloaded
    // 3 days ago", but "today" must not become "today ago".
    if (age.toLower() == QStringLiteral("today")) return QStringLiteral("Downloaded today");
    return QStringLiteral("Downloaded ") + age + QStringLiteral(" ago");
}

// One row for one item, with the path as its id, so rows stay distinct even when file names repeat
// across folders. Without a modification date the row has no subtitle.
core::AdviceRow downloadItemRow(const QUrl& url, std::uint64_t sizeBytes, const std::optional<QDateTime>& modified) {
    core::AdviceRow row;
    row.id = url.path();
    row.title = url.fileName();
    if (modified) row.subtitle = downloadedPhrase(*modified);
    row.bytes = sizeBytes;
    row.buttons = {AdviceButton{QStringLiteral("Move to Trash"), AdviceAction::trash({url})},
                   AdviceButton{QStringLiteral("Reveal"), AdviceAction::reveal(url)}};
    row.verdict = ReclaimVerdict{ReclaimRank::holdsState,
                                 QStringLiteral("A file you chose to keep. It goes to the Trash, but nothing "
                                                "re-downloads it for you.")};
    return row;
}

// Measures each visible item on its own, since the threshold applies per item and not to the
// folder. A folder full of small files therefore gives no advice, however large it is in all.
QFuture<Result> downloadsAdvice(const std::optional<QString>& folder, AdviceMeasure measure) {
    const QString root = folder.value_or(QString());
    return listThenMeasure(
        folder, false, std::move(measure), [](const QString&, const QStringList& listed) { return listed; },
        [root](const QStringList& listed, const core::DiskUsageTable& sizes) -> Result {
            struct Kept {
                QString path;
                std::uint64_t size;
                std::optional<QDateTime> modified;
            };
            QList<Kept> kept;
            for (const QString& path : listed) {
                const auto size = sizes.constFind(path);
                // An item missing from the table has no known size and is skipped; one exactly at
                // the limit is kept.
                if (size == sizes.cend() || *size < largeDownloadBytes) continue;
                // Read only for items that passed the size test, which saves a file lookup for the
                // rest. An invalid date becomes none, so no phrase is built from it.
                const QDateTime modified = QFileInfo(path).lastModified();
                kept.append({path, *size, modified.isValid() ? std::optional(modified) : std::nullopt});
            }
            if (kept.isEmpty()) return std::nullopt;
            // Must come before the rows are cut to the limit, so that the largest items get them.
            // With a 50 MB limit, sizes of 200, 10 and 80 MB leave 200 and 80 in that order and a
            // total of 280 MB.
            std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.size > b.size; });
            std::uint64_t total = 0;
            for (const Kept& k : kept) total += k.size;
            const qsizetype n = kept.size();

            Advice advice;
            advice.id = QStringLiteral("storage.downloads");
            advice.category = AdviceCategory::storage;
            advice.icon = QStringLiteral("arrow.down.circle");
            advice.title = QStringLiteral("Large items in Downloads");
            // The count fills %1 first; the suffix and the size then go in together in one pass,
            // so text inserted for one is not searched for the other's marker.
            advice.detail = QStringLiteral("%1 item%2 of 50 MB or more, %3 in all. Installers and disk images are usually "
                                           "safe to trash once the app is installed; anything trashed can be restored.")
                                .arg(n)
                                .arg(core::pluralSuffix(n), core::formatBytes(total));
            advice.impactBytes = total;
            advice.buttons = {AdviceButton{QStringLiteral("Open Downloads"), AdviceAction::reveal(QUrl::fromLocalFile(root))}};
            // Count, total and impact cover all kept items; just the rows are capped, so the
            // detail can name more items than are listed.
            for (qsizetype i = 0; i < std::min<qsizetype>(n, downloadRowLimit); ++i)
                advice.rows << downloadItemRow(QUrl::fromLocalFile(kept[i].path), kept[i].size, kept[i].modified);
            advice.verdict = ReclaimVerdict{ReclaimRank::holdsState,
                                            QStringLiteral("Files you chose to keep. Installers are usually spent once "
                                                           "the app is installed, but only you can tell.")};
            return advice;
        });
}

// Measures the folder as one path and uses the listing only to tell whether it holds anything. The
// advice offers to trash the whole folder, which fits its rank: the contents can be built again.
QFuture<Result> derivedDataAdvice(const std::optional<QString>& folder, AdviceMeasure measure) {
    const QString root = folder.value_or(QString());
    return listThenMeasure(
        folder, false, std::move(measure), [](const QString& f, const QStringList&) { return QStringList{f}; },
        [root](const QStringList&, const core::DiskUsageTable& sizes) -> Result {
            const auto size = sizes.constFind(root);
            // Strictly above the threshold here, unlike the per-item test for Downloads: a size
            // equal to it gives no advice.
            if (size == sizes.cend() || *size <= derivedDataBytes) return std::nullopt;
            const QUrl url = QUrl::fromLocalFile(root);
            Advice advice;
            advice.id = QStringLiteral("storage.deriveddata");
            advice.icon = QStringLiteral("hammer");
            advice.title = QStringLiteral("Xcode build caches (") + core::formatBytes(*size) + QStringLiteral(")");
            advice.detail = QStringLiteral(
                "DerivedData holds intermediate build products. Xcode rebuilds whatever it needs, so this is always "
                "safe to clear — the only cost is a slower next build of each project.");
            advice.impactBytes = *size;
            advice.buttons = {AdviceButton{QStringLiteral("Move to Trash"), AdviceAction::trash({url})},
                              AdviceButton{QStringLiteral("Reveal"), AdviceAction::reveal(url)}};
            advice.verdict = ReclaimVerdict{ReclaimRank::rebuilds,
                                            QStringLiteral("Build intermediates. Xcode rebuilds them on the next build; "
                                                           "nothing is lost but one slow compile.")};
            return advice;
        });
}

QFuture<Result> trashAdvice(const std::optional<QString>& folder, AdviceMeasure measure) {
    const QString root = folder.value_or(QString());
    // The freedesktop Trash always holds its files and info folders, so whether it holds anything is
    // what its files folder lists, hidden names included; the size is the whole Trash.
    return listThenMeasure(
        folder, true, std::move(measure), [](const QString& f, const QStringList&) { return QStringList{f}; },
        [root](const QStringList&, const core::DiskUsageTable& sizes) -> Result {
            // Looked up by the Trash root, the one path that was measured, and not by the files
            // folder that was listed.
            const auto size = sizes.constFind(root);
            if (size == sizes.cend() || *size <= trashBytes) return std::nullopt;
            Advice advice;
            advice.id = QStringLiteral("storage.trash");
            advice.icon = QStringLiteral("trash");
            advice.title = QStringLiteral("The Trash is holding ") + core::formatBytes(*size);
            advice.detail = QStringLiteral(
                "Files in the Trash still occupy disk space. Review it in the file manager and empty it there — "
                "Kestrova never empties the Trash for you, because that's the one cleanup that can't be undone.");
            advice.impactBytes = *size;
            advice.buttons = {AdviceButton{QStringLiteral("Show Trash in File Manager"),
                                           AdviceAction::reveal(QUrl::fromLocalFile(root))}};
            advice.verdict = ReclaimVerdict{
                ReclaimRank::rebuilds,
                QStringLiteral("Already deleted as far as your apps are concerned — but emptying the Trash is the one "
                               "cleanup that cannot be undone, so Kestrova leaves it to the file manager.")};
            return advice;
        },
        joinPathComponent(root, QStringLiteral("files")));
}

// Measures each listed backup and judges their sum, so several small backups together can reach
// the threshold. The protected rank matches the single button, which reveals the folder and offers
// no removal.
QFuture<Result> deviceBackupsAdvice(const std::optional<QString>& folder, AdviceMeasure measure) {
    const QString root = folder.value_or(QString());
    return listThenMeasure(
        folder, false, std::move(measure), [](const QString&, const QStringList& listed) { return listed; },
        [root](const QStringList& listed, const core::DiskUsageTable& sizes) -> Result {
            std::uint64_t total = 0;
            // A backup without a measured size adds 0 to the sum but still counts in the number
            // shown.
            for (const QString& path : listed) total += sizes.value(path, 0);
            if (total < deviceBackupBytes) return std::nullopt;
            const qsizetype n = listed.size();
            Advice advice;
            advice.id = QStringLiteral("storage.backups");
            advice.icon = QStringLiteral("iphone");
            advice.title = QStringLiteral("Device backups (") + core::formatBytes(total) + QStringLiteral(")");
            advice.detail =
                QStringLiteral("%1 iPhone/iPad backup%2 stored locally. If a device is backed up to iCloud or no longer "
                               "exists, its backup may be removable — but that's a data-loss decision, so Kestrova only "
                               "shows you where they live (manage them in System Settings > General > Storage).")
                    .arg(n)
                    .arg(core::pluralSuffix(n));
            advice.impactBytes = total;
            advice.buttons = {AdviceButton{QStringLiteral("Show in File Manager"),
                                           AdviceAction::reveal(QUrl::fromLocalFile(root))}};
            advice.verdict = ReclaimVerdict{
                ReclaimRank::protected_,
                QStringLiteral("A full device backup. If the device is gone or backed up to iCloud its backup may be "
                               "removable — but that is data loss, so Kestrova only shows you where it lives.")};
            return advice;
        });
}

// The folders are looked up again on each call, on the calling thread; only the listing and what
// follows it leave that thread.
QFuture<Result> downloadsAdvice() {
    return downloadsAdvice(StorageAdviceFolders::current().downloads, realMeasure());
}
QFuture<Result> derivedDataAdvice() {
    return derivedDataAdvice(StorageAdviceFolders::current().derivedData, realMeasure());
}
QFuture<Result> trashAdvice() {
    return trashAdvice(StorageAdviceFolders::current().trash, realMeasure());
}
QFuture<Result> deviceBackupsAdvice() {
    return deviceBackupsAdvice(StorageAdviceFolders::current().backups, realMeasure());
}

} // namespace kestrova::storage
