/*
 * Presents the cache manager's items as a filtered, selectable table and moves chosen ones to the
 * Trash. visibleItems() applies the age, size and rank limits; the selected lists, byte sums and
 * texts are worked out from it on demand, not stored. Changes to the filters, the selection or the
 * cache end in refresh(), which updates the rows and then emits changed(). The inspector runs
 * beside this with its own signal and a copy of one item, looked up by id in the cache's full
 * list.
 */
#include "cleanup/CacheCleanerViewModels.h"

#include "core/Formatters.h"
#include "core/Plural.h"
#include "core/UserDefaults.h"
#include "core/WhenFinished.h"
#include "platform/FileManager.h"
#include "platform/Port.h"

#include <cmath>

namespace kestrova::cleanup {
using core::CacheItem;
using core::ReclaimRank;
using Selection = core::ReclaimSelection<CacheItem>;

namespace {

const QString ceilingKey = QStringLiteral("cacheRiskCeiling");

std::optional<QDateTime> ageDate(const CacheItem& i) {
    // Last access wins, and modification is the fallback. An item with neither date counts as 0
    // days old in visibleItems(), so a minimum age above 0 hides it.
    return i.lastAccessDate ? i.lastAccessDate : i.modificationDate;
}

} // namespace

// Selected is also given to the base class on its own, and update() passes the selection along
// with the rows; cell() supplies the other roles.
CacheItemRows::CacheItemRows(QObject* parent)
    : KeyedTableModel({{ItemId, "itemId"},
                       {Name, "name"},
                       {Rank, "rank"},
                       {Reason, "reason"},
                       {IsDirectory, "isDirectory"},
                       {Owner, "owner"},
                       {SizeText, "sizeText"},
                       {ModifiedText, "modifiedText"},
                       {AgeText, "ageText"},
                       {Selected, "selected"}},
                      Selected, parent) {}

QVariant CacheItemRows::cell(qsizetype row, int role) const {
    // The row is not checked here, so it must be a valid index into rows_.
    const CacheItem& i = rows_[row];
    switch (role) {
    case ItemId: return i.identity();
    case Name: return i.name;
    case Rank: return core::rawValue(i.verdict.rank);
    case Reason: return i.verdict.reason;
    case IsDirectory: return i.isDirectory;
    case Owner: return i.owner;
    case SizeText: return core::formatBytes(i.sizeBytes);
    case ModifiedText: return core::formatDate(i.modificationDate);
    // Uses the same date as the age filter, so column and filter agree. ModifiedText keeps to the
    // modification date and may therefore tell a different story.
    case AgeText: return core::formatAgeInDays(ageDate(i));
    default: return {};
    }
}

void CacheItemRows::update(const QList<CacheItem>& rows, const QSet<QString>& selection) {
    // Rows are matched by identity, and the second function decides whether a matched row changed.
    // It has to cover what cell() shows: last access is compared because AgeText comes from it,
    // and a new column needs its field added here.
    apply(rows_, rows, selection, [](const CacheItem& i) { return i.identity(); },
          [](const CacheItem& a, const CacheItem& b) {
              return a.name == b.name && a.sizeBytes == b.sizeBytes && a.modificationDate == b.modificationDate &&
                     a.lastAccessDate == b.lastAccessDate && a.isDirectory == b.isDirectory && a.owner == b.owner &&
                     a.verdict == b.verdict;
          });
}

CacheCleanerModel::CacheCleanerModel(QObject* parent) : QObject(parent), defaults_(&core::UserDefaults::standard()) {}

void CacheCleanerModel::setCache(CacheManager* cache) {
    if (cache_ == cache) return;
    // Without this the previous manager's signals would go on refreshing the model. A null cache
    // is allowed and leaves the table empty.
    if (cache_) disconnect(cache_, nullptr, this, nullptr);
    cache_ = cache;
    if (cache_) {
        for (auto signal : {&CacheManager::itemsChanged, &CacheManager::isScanningChanged,
                            &CacheManager::scanProgressChanged, &CacheManager::lastErrorChanged,
                            &CacheManager::lastResultChanged})
            connect(cache_, signal, this, &CacheCleanerModel::refresh);
    }
    refresh();
}

void CacheCleanerModel::setDefaults(core::UserDefaults* defaults) {
    // May be null: ceiling() then falls back to its default and setCeiling() does nothing.
    defaults_ = defaults;
    refresh();
}

void CacheCleanerModel::setMinAgeDays(double v) {
    if (v == minAgeDays_) return;
    minAgeDays_ = v;
    refresh();
}

void CacheCleanerModel::setMinSizeMB(double v) {
    if (v == minSizeMB_) return;
    minSizeMB_ = v;
    refresh();
}

int CacheCleanerModel::ceiling() const {
    // A missing setting counts as raw value 1, and a stored number that is no known rank as
    // rebuildsSlowly, so the result stands for a real rank whatever was stored.
    const std::optional<qint64> stored = defaults_ ? defaults_->integerValue(ceilingKey) : std::nullopt;
    const auto rank = core::reclaimRankFromRaw(stored.value_or(1));
    return core::rawValue(rank.value_or(ReclaimRank::rebuildsSlowly));
}

void CacheCleanerModel::setCeiling(int raw) {
    // An unknown rank is dropped before it can reach the settings.
    if (!defaults_ || !core::reclaimRankFromRaw(raw)) return;
    defaults_->setValue(ceilingKey, qint64(raw));
    refresh();
}

QStringList CacheCleanerModel::ceilingOptions() const {
    return {QStringLiteral("Rebuilds only"), QStringLiteral("+ Slow to rebuild"), QStringLiteral("+ Holds state"),
            QStringLiteral("Everything")};
}

QList<CacheItem> CacheCleanerModel::visibleItems() const {
    QList<CacheItem> out;
    if (!cache_) return out;
    // Taken once, so the items are measured against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const CacheItem& i : cache_->items()) {
        const std::optional<QDateTime> date = ageDate(i);
        // Milliseconds to days: last access 36 hours ago is 129600 s / 86400 = 1.5 days, hidden by
        // a minimum of 2 and kept by a minimum of 1.
        const double age = date ? double(date->msecsTo(now)) / 1000.0 / 86400.0 : 0.0;
        // Comparing with NaN is false, which would let the items through; the explicit test makes
        // a NaN minimum hide them instead.
        if (std::isnan(minAgeDays_) || age < minAgeDays_) continue;
        // Sizes count in units of 1048576 bytes: 524288 bytes is 0.5 and fails a minimum of 1,
        // while a size exactly at the minimum stays.
        if (double(i.sizeBytes) / 1048576.0 < minSizeMB_) continue;
        out << i;
    }
    // The dereference relies on ceiling() returning the raw value of a real rank.
    return Selection::upTo(out, *core::reclaimRankFromRaw(ceiling()));
}

QList<CacheItem> CacheCleanerModel::selectedItems() const {
    // Drawn from the visible items, so a selected row that a filter now hides is neither counted
    // nor trashed, though its id may still be in selection_.
    return selection_.selectedOf(visibleItems());
}

QList<CacheItem> CacheCleanerModel::selectedTrashable() const {
    return Selection::trashable(selectedItems());
}

QList<CacheItem> CacheCleanerModel::selectedProtected() const {
    return Selection::graded(selectedItems(), ReclaimRank::protected_);
}

QList<CacheItem> CacheCleanerModel::selectedHoldingState() const {
    return Selection::graded(selectedItems(), ReclaimRank::holdsState);
}

quint64 CacheCleanerModel::selectedBytes() const {
    // Sums the same list that confirmTrash() sends, so the size in the dialog matches what is
    // moved.
    return CacheManager::bytesCountedOnce(selectedTrashable());
}

quint64 CacheCleanerModel::rebuildableBytes() const {
    // Covers the visible items whether selected or not, unlike selectedBytes().
    return CacheManager::bytesCountedOnce(Selection::graded(visibleItems(), ReclaimRank::rebuilds));
}

bool CacheCleanerModel::isScanning() const {
    return cache_ && cache_->isScanning();
}

ui::ScanProgress CacheCleanerModel::scanProgress() const {
    return cache_ ? cache_->scanProgress() : ui::ScanProgress();
}

QString CacheCleanerModel::summaryLine() const {
    return QStringLiteral("%1 items · %2 rebuilds itself").arg(visibleItems().size()).arg(core::formatBytes(rebuildableBytes()));
}

QString CacheCleanerModel::selectionLine() const {
    // Tests the raw selection, while the numbers below cover what can be trashed: with three rows
    // selected and one of them not trashable, it reads "2 selected".
    if (selection_.isEmpty()) return {};
    return QStringLiteral("· %1 selected · %2").arg(selectedTrashable().size()).arg(core::formatBytes(selectedBytes()));
}

QString CacheCleanerModel::stateLine() const {
    const qsizetype h = selectedHoldingState().size();
    if (h == 0) return {};
    // Successive arg() calls fill the lowest marker left, so the count must come before the plural
    // ending.
    return QStringLiteral("%1 item%2 selected hold app state, not just cache.").arg(h).arg(core::pluralSuffix(h));
}

QString CacheCleanerModel::protectedLine() const {
    const qsizetype p = selectedProtected().size();
    if (p == 0) return {};
    return QStringLiteral("%1 protected item%2 will be skipped — that is user data, not cache.")
        .arg(p)
        .arg(core::pluralSuffix(p));
}

QString CacheCleanerModel::lastError() const {
    return cache_ ? cache_->lastErrorText() : QString();
}

ui::ActionOutcome CacheCleanerModel::lastResult() const {
    return cache_ ? cache_->lastResult() : ui::ActionOutcome();
}

QString CacheCleanerModel::confirmTitle() const {
    const qsizetype h = selectedHoldingState().size();
    // Items that hold state take over the title: two of them among ten selected give "2 of these
    // hold app data", and the total is left to the message.
    if (h > 0) return QStringLiteral("%1 of these hold app data — continue?").arg(h);
    const qsizetype t = selectedTrashable().size();
    return QStringLiteral("Move %1 cache item%2 to Trash?").arg(t).arg(core::pluralSuffix(t));
}

QString CacheCleanerModel::confirmAction() const {
    if (warnsState()) return QStringLiteral("Trash anyway — I know what these are");
    return QStringLiteral("Move %1 to Trash").arg(core::formatBytes(selectedBytes()));
}

QString CacheCleanerModel::confirmMessage() const {
    // Warnings come first and appear just when they apply; the closing paragraph with the freed
    // size is added in each case, so the message is not empty.
    QStringList paragraphs;
    if (const QList<CacheItem> state = selectedHoldingState(); !state.isEmpty())
        paragraphs << QStringLiteral("These are not plain cache:\n\n") +
                          core::bulletLines(Selection::namesAndReasons(state), 3);
    if (const qsizetype p = selectedProtected().size(); p > 0)
        paragraphs << QStringLiteral("Skipping %1 protected item%2 — Kestrova will not delete browser profiles, "
                                     "bookmarks or saved logins.")
                          .arg(p)
                          .arg(core::pluralSuffix(p));
    paragraphs << QStringLiteral("This frees %1. Items go to the Trash, so you can recover them until you "
                                 "empty it:\n\n")
                          .arg(core::formatBytes(selectedBytes())) +
                      core::bulletLines(Selection::names(selectedTrashable()), 5);
    return paragraphs.join(QStringLiteral("\n\n"));
}

void CacheCleanerModel::setSelected(const QString& id, bool selected) {
    // Refreshes just when the selection reports a change; setSelection() below replaces the whole
    // set and refreshes regardless.
    if (selection_.setSelected(id, selected)) refresh();
}

void CacheCleanerModel::setSelection(const QStringList& ids) {
    selection_.assign(ids);
    refresh();
}

void CacheCleanerModel::selectRebuilds() {
    // Works on the visible items, so rows hidden by the filters are not picked up.
    selection_.selectGraded(visibleItems(), ReclaimRank::rebuilds);
    refresh();
}

void CacheCleanerModel::rescan() {
    // The rows are not touched here; they follow when the cache signals new items or progress.
    if (cache_) cache_->scan(true);
}

void CacheCleanerModel::inspectSelection() {
    const QList<CacheItem> selected = selectedItems();
    // With none or several selected, an inspector that is already open stays as it is.
    if (selected.size() != 1) return;
    // Has to be a copy, since the list it comes from ends with this call.
    inspected_ = selected.first();
    emit inspectingChanged();
}

void CacheCleanerModel::closeInspector() {
    if (!inspected_) return;
    inspected_.reset();
    emit inspectingChanged();
}

QStringList CacheCleanerModel::gestureIds(const QString& rowId) const {
    return selection_.gestureIds(rowId);
}

QString CacheCleanerModel::targetFor(const QStringList& ids) const {
    // Searches the cache's full list, not the visible rows, so an id hidden by a filter can still
    // be a target.
    return cache_ ? selection_.firstAmong(cache_->items(), ids) : QString();
}

const CacheItem* CacheCleanerModel::itemById(const QString& id) const {
    // Null for an empty or unknown id and without a cache. Callers use the pointer at once and do
    // not keep it, so a later scan cannot leave them with a stale one; inspect() copies the item.
    return cache_ && !id.isEmpty() ? selection_.find(cache_->items(), id) : nullptr;
}

bool CacheCleanerModel::isProtected(const QString& id) const {
    const CacheItem* i = itemById(id);
    return i && i->verdict.rank == ReclaimRank::protected_;
}

void CacheCleanerModel::inspect(const QString& id) {
    if (const CacheItem* i = itemById(id)) {
        inspected_ = *i;
        emit inspectingChanged();
    }
}

void CacheCleanerModel::activate(const QStringList& ids) {
    const QString target = targetFor(ids);
    // Activating nothing closes the inspector, so a click that hits no row dismisses it.
    if (target.isEmpty())
        closeInspector();
    else
        inspect(target);
}

void CacheCleanerModel::reveal(const QString& id) {
    if (const CacheItem* i = itemById(id)) platform::port<platform::FileManager>().showItem(i->url);
}

void CacheCleanerModel::confirmTrash() {
    if (!cache_ || !canTrash()) return;
    // Fixed before the move starts, so changes to filters or selection while it runs do not alter
    // what is moved.
    const QList<CacheItem> chosen = selectedTrashable();
    // The page may be left while the move runs; the move goes on without it.
    core::whenFinished(cache_->trash(chosen), this, [this] {
        // Cleared once the move has finished and before the refresh, so the rows left over,
        // skipped ones included, come back unselected.
        selection_.clear();
        refresh();
    });
}

void CacheCleanerModel::refresh() {
    // The rows are updated before the signal, so handlers of changed() find the table already
    // matching the texts and counts.
    rows_.update(visibleItems(), selection_.ids());
    emit changed();
}

} // namespace kestrova::cleanup
