/*
 * Walks one cache item's folders for a sheet and turns the listing on screen into rows and texts.
 * The item comes from the bound cleaner's inspected item or from a direct open(); a list of
 * entered subfolders below it decides the current folder. Navigation goes through setPath(), which
 * calls load() when the folder changes, and load() asks the stored lister for a future. A counter
 * ties each answer to the request that made it, so only the newest one reaches the entries.
 * Changes of state end in refresh(), which fills the table before it signals.
 */
#include "cleanup/CacheInspectorViewModels.h"

#include "cleanup/CacheCleanerViewModels.h"
#include "core/CacheItemVerdict.h"
#include "core/Formatters.h"
#include "core/Plural.h"
#include "core/WhenFinished.h"
#include "platform/FileManager.h"
#include "platform/Port.h"

namespace kestrova::cleanup {
using core::CacheEntry;
using Selection = core::ReclaimSelection<CacheEntry>;

namespace {

// Trailing slashes go first, or the name would come out empty: "/a/b/" gives "b". The root "/"
// keeps its slash in the loop and yields an empty name.
QString lastComponent(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

CacheEntryRows::CacheEntryRows(QObject* parent)
    : KeyedTableModel(GradedEntryColumns::roleNames(), Selected, parent) {}

void CacheEntryRows::update(const QList<CacheEntry>& rows, const QSet<QString>& selection) {
    // Rows are matched by identity. A field added to CacheEntry that a cell draws belongs in the
    // comparison below, or two differing entries would compare equal.
    apply(rows_, rows, selection, [](const CacheEntry& e) { return e.identity(); },
          [](const CacheEntry& a, const CacheEntry& b) {
              return a.name == b.name && a.sizeBytes == b.sizeBytes && a.isDirectory == b.isDirectory &&
                     a.childCount == b.childCount && a.modificationDate == b.modificationDate &&
                     a.verdict == b.verdict;
          });
}

CacheInspectorModel::CacheInspectorModel(QObject* parent) : QObject(parent) {}

void CacheInspectorModel::setCleaner(CacheCleanerModel* cleaner) {
    if (cleaner_ == cleaner) return;
    // Without this the former cleaner would go on opening and closing this sheet.
    if (cleaner_) disconnect(cleaner_, nullptr, this, nullptr);
    cleaner_ = cleaner;
    if (cleaner_) connect(cleaner_, &CacheCleanerModel::inspectingChanged, this, &CacheInspectorModel::takeCleanerItem);
    // The signal tells only of later changes, so an item already under inspection is fetched here.
    // Both of its paths emit changed(), which also announces the new cleaner.
    takeCleanerItem();
}

void CacheInspectorModel::takeCleanerItem() {
    if (!cleaner_ || !cleaner_->inspected()) {
        // Closed: a listing still running is dropped when it returns.
        ++generation_;
        item_ = {};
        path_.clear();
        entries_.clear();
        selection_.clear();
        loading_ = false;
        refresh();
        return;
    }
    // The lister is kept for later navigation and may outlive the manager, so it holds a QPointer;
    // with the manager gone, a folder lists as empty.
    QPointer<CacheManager> cache = cleaner_->cache();
    open(*cleaner_->inspected(), [cache](const QUrl& folder) {
        return cache ? cache->listFolder(folder) : QtFuture::makeReadyFuture(QList<CacheEntry>{});
    });
}

void CacheInspectorModel::open(const core::CacheItem& item, Lister lister) {
    item_ = item;
    lister_ = std::move(lister);
    path_.clear();
    entries_.clear();
    selection_.clear();
    // Calls load() directly, because setPath() would skip the listing when the same item is opened
    // again.
    load();
}

QString CacheInspectorModel::itemPath() const {
    return item_.url.isEmpty() ? QString() : core::abbreviatedHomePath(item_.url);
}

QString CacheInspectorModel::itemSize() const {
    return core::formatBytes(item_.sizeBytes);
}

QString CacheInspectorModel::lastUsedText() const {
    return QStringLiteral("Last used ") +
           core::formatAgeInDays(item_.lastAccessDate ? item_.lastAccessDate : item_.modificationDate);
}

QStringList CacheInspectorModel::crumbs() const {
    QStringList names;
    for (const QUrl& u : path_) names << lastComponent(u);
    return names;
}

QString CacheInspectorModel::state() const {
    // Loading is tested first, since the entries of the folder just left stay in place until the
    // new listing arrives.
    if (loading_) return QStringLiteral("loading");
    return entries_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("listed");
}

QString CacheInspectorModel::loadingText() const {
    return QStringLiteral("Reading ") + lastComponent(currentFolder()) + QStringLiteral("…");
}

QString CacheInspectorModel::emptySymbol() const {
    return item_.isDirectory ? QStringLiteral("folder") : QStringLiteral("doc");
}

QString CacheInspectorModel::emptyText() const {
    return item_.isDirectory ? QStringLiteral("This folder is empty.") : QStringLiteral("This cache item is a single file.");
}

QString CacheInspectorModel::footerText() const {
    if (entries_.isEmpty()) return {};
    return QStringLiteral("%1 item%2 · %3")
        .arg(entries_.size())
        .arg(core::pluralSuffix(entries_.size()))
        .arg(core::formatBytes(Selection::totalBytes(entries_)));
}

void CacheInspectorModel::toggle(const QString& id) {
    selection_.toggle(id);
    refresh();
}

QStringList CacheInspectorModel::gestureIds(const QString& rowId) const {
    return selection_.gestureIds(rowId);
}

QString CacheInspectorModel::targetFor(const QStringList& ids) const {
    return selection_.firstAmong(entries_, ids);
}

bool CacheInspectorModel::isFolder(const QString& id) const {
    const CacheEntry* e = selection_.find(entries_, id);
    return e && e->isDirectory;
}

void CacheInspectorModel::openFolder(const QString& id) {
    const CacheEntry* e = selection_.find(entries_, id);
    if (!e || !e->isDirectory) return;
    // The selected ids belong to the folder being left.
    selection_.clear();
    setPath(path_ + QList<QUrl>{e->url});
}

void CacheInspectorModel::activate(const QStringList& ids) {
    const QString target = targetFor(ids);
    if (target.isEmpty()) return;
    if (isFolder(target))
        openFolder(target);
    else
        reveal(target);
}

void CacheInspectorModel::goBack() {
    if (path_.isEmpty()) return;
    // Works on a copy, as setPath() must still find the old path to compare with.
    QList<QUrl> p = path_;
    p.removeLast();
    setPath(p);
}

void CacheInspectorModel::goToRoot() {
    // An empty path makes currentFolder() fall back to the item's own folder.
    setPath({});
}

void CacheInspectorModel::goTo(int index) {
    if (index < 0 || index >= path_.size()) return;
    // Crumb 0 of three keeps one folder; crumb 2 keeps all three, so nothing is listed again.
    setPath(path_.mid(0, index + 1));
}

void CacheInspectorModel::reveal(const QString& id) {
    if (const CacheEntry* e = selection_.find(entries_, id)) platform::port<platform::FileManager>().showItem(e->url);
}

void CacheInspectorModel::revealCurrent() {
    if (!item_.url.isEmpty()) platform::port<platform::FileManager>().showItem(currentFolder());
}

void CacheInspectorModel::setPath(QList<QUrl> path) {
    const QUrl before = currentFolder();
    path_ = std::move(path);
    // Only a different folder is listed again.
    if (currentFolder() != before)
        load();
    else
        refresh();
}

void CacheInspectorModel::load() {
    if (!lister_ || item_.url.isEmpty()) {
        refresh();
        return;
    }
    // If opening a folder takes number 4 and going back takes 5, the answer to 4 is dropped and
    // the sheet stays in its loading state until 5 returns.
    const qint64 generation = ++generation_;
    loading_ = true;
    refresh();
    // A sheet closed while the listing runs takes the wait with it, and the late result goes nowhere.
    core::whenFinished(lister_(currentFolder()), this, [this, generation](QList<CacheEntry> entries) {
        // Left for another folder, or closed, since: this listing is not the one on screen.
        if (generation != generation_) return;
        entries_ = std::move(entries);
        loading_ = false;
        refresh();
    });
}

void CacheInspectorModel::refresh() {
    // The rows come first, so a handler of changed() reads texts and table from the same state.
    rows_.update(entries_, selection_.ids());
    emit changed();
}

} // namespace kestrova::cleanup
