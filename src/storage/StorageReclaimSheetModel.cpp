/*
 * Turns the entries of a StorageReclaimer into what a reclaim sheet shows, and passes the user's
 * choices back to it. The rank ceiling and the selection are kept here, while entries, location
 * and busy state are read from the reclaimer each time they are asked for. The entry lists form a
 * chain, from visible to selected to trashable, so what the ceiling hides is neither counted nor
 * sent to the Trash. Reclaimer signals and local changes both end in refresh, which updates the
 * rows and then emits changed. reclaimer_ may be null, and the getters then answer with empty or
 * default values.
 */
#include "storage/StorageReclaimSheetModel.h"

#include "core/CacheItemVerdict.h"
#include "core/Formatters.h"
#include "core/Plural.h"
#include "core/WhenFinished.h"
#include "platform/FileManager.h"
#include "platform/Port.h"

#include <QFileInfo>

namespace kestrova::storage {
using core::ReclaimRank;
using Selection = core::ReclaimSelection<ReclaimEntry>;

ReclaimEntryRows::ReclaimEntryRows(QObject* parent)
    : KeyedTableModel(GradedEntryColumns::roleNames(), Selected, parent) {}

// The entry id is the row key and also what the selection holds, so it has to be unique within a
// list.
void ReclaimEntryRows::update(const QList<ReclaimEntry>& rows, const QSet<QString>& selection) {
    apply(rows_, rows, selection, [](const ReclaimEntry& e) { return e.id(); });
}

StorageReclaimSheetModel::StorageReclaimSheetModel(QObject* parent) : QObject(parent) {}

void StorageReclaimSheetModel::setReclaimer(StorageReclaimer* reclaimer) {
    // Setting the same reclaimer again would connect every signal a second time.
    if (reclaimer_ == reclaimer) return;
    // Otherwise the old reclaimer would go on refreshing a sheet that no longer shows it.
    if (reclaimer_) disconnect(reclaimer_, nullptr, this, nullptr);
    reclaimer_ = reclaimer;
    if (reclaimer_) {
        for (auto signal : {&StorageReclaimer::entriesChanged, &StorageReclaimer::isScanningChanged,
                            &StorageReclaimer::isTrashingChanged, &StorageReclaimer::lastMessageChanged,
                            &StorageReclaimer::lastResultChanged})
            connect(reclaimer_, signal, this, &StorageReclaimSheetModel::refresh);
        // The ceiling is opened before the refresh, so the first rows of a new location are
        // already filtered by it.
        connect(reclaimer_, &StorageReclaimer::locationChanged, this, [this] {
            openCeiling();
            refresh();
        });
        // The reclaimer may arrive with its location already set, in which case no locationChanged
        // announces it.
        openCeiling();
    }
    refresh();
}

void StorageReclaimSheetModel::openCeiling() {
    // Once per sheet, from the first location it shows. A location ranked `rebuilds` opens one step up,
    // so what rebuilds slowly shows too.
    if (ceilingOpened_ || !reclaimer_ || !reclaimer_->location()) return;
    // The higher of the two ranks wins: rebuilds opens at rebuildsSlowly, while holdsState stays
    // at holdsState.
    ceiling_ = std::max(reclaimer_->location()->rank, ReclaimRank::rebuildsSlowly);
    ceilingOpened_ = true;
}

QString StorageReclaimSheetModel::label() const {
    return reclaimer_ && reclaimer_->location() ? reclaimer_->location()->label : QString();
}

QString StorageReclaimSheetModel::reason() const {
    return reclaimer_ && reclaimer_->location() ? reclaimer_->location()->reason : QString();
}

QString StorageReclaimSheetModel::pathText() const {
    if (!reclaimer_ || !reclaimer_->location()) return {};
    return core::abbreviatedHomePath(QUrl::fromLocalFile(reclaimer_->location()->path));
}

QString StorageReclaimSheetModel::categorySymbol() const {
    return storageCategorySymbol(reclaimer_ && reclaimer_->location() ? reclaimer_->location()->category : StorageCategory::userData);
}

int StorageReclaimSheetModel::locationRank() const {
    return core::rawValue(reclaimer_ && reclaimer_->location() ? reclaimer_->location()->rank : ReclaimRank::rebuilds);
}

// A number that matches no rank is ignored, and an unchanged one causes no refresh.
void StorageReclaimSheetModel::setCeiling(int raw) {
    const auto rank = core::reclaimRankFromRaw(raw);
    if (!rank || *rank == ceiling_) return;
    ceiling_ = *rank;
    refresh();
}

// Ordered from the narrowest ceiling to the widest.
QStringList StorageReclaimSheetModel::ceilingOptions() const {
    return {QStringLiteral("Rebuilds only"), QStringLiteral("+ Slow to rebuild"), QStringLiteral("+ Holds state"),
            QStringLiteral("Everything")};
}

QList<ReclaimEntry> StorageReclaimSheetModel::visibleEntries() const {
    return reclaimer_ ? Selection::upTo(reclaimer_->entries(), ceiling_) : QList<ReclaimEntry>();
}

// Lowering the ceiling takes a hidden entry out of this list but leaves its id in selection_, so
// raising the ceiling again brings it back selected.
QList<ReclaimEntry> StorageReclaimSheetModel::selectedEntries() const {
    return selection_.selectedOf(visibleEntries());
}

// The selected line, the confirmation and the pass itself all draw on this list, so what the user
// agrees to is what is handed to the reclaimer.
QList<ReclaimEntry> StorageReclaimSheetModel::trashableEntries() const {
    return Selection::trashable(selectedEntries());
}

QList<ReclaimEntry> StorageReclaimSheetModel::protectedSelection() const {
    return Selection::graded(selectedEntries(), ReclaimRank::protected_);
}

QList<ReclaimEntry> StorageReclaimSheetModel::stateHoldingSelection() const {
    return Selection::graded(selectedEntries(), ReclaimRank::holdsState);
}

quint64 StorageReclaimSheetModel::trashableBytes() const {
    return Selection::totalBytes(trashableEntries());
}

bool StorageReclaimSheetModel::canSelectRebuilds() const {
    return !Selection::graded(visibleEntries(), ReclaimRank::rebuilds).isEmpty();
}

bool StorageReclaimSheetModel::canRescan() const {
    return reclaimer_ && !reclaimer_->isScanning();
}

bool StorageReclaimSheetModel::isBusy() const {
    return reclaimer_ && (reclaimer_->isScanning() || reclaimer_->isTrashing());
}

QString StorageReclaimSheetModel::busyText() const {
    if (!isBusy()) return {};
    // Moving takes precedence when a pass and a scan run together.
    return reclaimer_->isTrashing() ? QStringLiteral("Moving to Trash…") : QStringLiteral("Measuring…");
}

// With 12 entries of which 9 are under the ceiling it reads "9 of 12 shown"; with none hidden it
// reads "12 items". The rebuildable amount comes from the reclaimer and does not follow the
// ceiling.
QString StorageReclaimSheetModel::countLine() const {
    if (!reclaimer_) return {};
    const qsizetype all = reclaimer_->entries().size();
    const qsizetype visible = visibleEntries().size();
    QString line = visible == all ? QStringLiteral("%1 item%2").arg(all).arg(core::pluralSuffix(all))
                                  : QStringLiteral("%1 of %2 shown").arg(visible).arg(all);
    if (const quint64 rebuildable = reclaimer_->rebuildableBytes(); rebuildable != 0)
        line += QStringLiteral(" · %1 rebuilds itself").arg(core::formatBytes(rebuildable));
    return line;
}

// Counts what can be trashed, not all that is ticked, so a selection with nothing trashable gives
// no line.
QString StorageReclaimSheetModel::selectedLine() const {
    const auto trashable = trashableEntries();
    if (trashable.isEmpty()) return {};
    return QStringLiteral("· %1 selected · %2")
        .arg(trashable.size())
        .arg(core::formatBytes(Selection::totalBytes(trashable)));
}

QString StorageReclaimSheetModel::stateLine() const {
    const qsizetype n = stateHoldingSelection().size();
    if (n == 0) return {};
    return QStringLiteral("%1 selected item%2 hold state — they do not come back on their own.")
        .arg(n)
        .arg(core::pluralSuffix(n));
}

QString StorageReclaimSheetModel::protectedLine() const {
    const qsizetype n = protectedSelection().size();
    if (n == 0) return {};
    return QStringLiteral("%1 protected item%2 will be skipped — Kestrova does not delete those.")
        .arg(n)
        .arg(core::pluralSuffix(n));
}

QString StorageReclaimSheetModel::message() const {
    return reclaimer_ ? reclaimer_->lastMessageText() : QString();
}

// Waits for the scan to end, so a list that is still being filled is not announced as empty.
bool StorageReclaimSheetModel::showsEmptyState() const {
    return reclaimer_ && reclaimer_->entries().isEmpty() && !reclaimer_->isScanning();
}

// Goes by the trashable entries, so a selection that has none cannot start a pass.
bool StorageReclaimSheetModel::canTrash() const {
    return reclaimer_ && !trashableEntries().isEmpty() && !reclaimer_->isTrashing();
}

bool StorageReclaimSheetModel::canDismiss() const {
    // Closing mid-pass would end the review before the pass reports what it moved.
    return !reclaimer_ || !reclaimer_->isTrashing();
}

// Entries that hold state change the question, and the number then counts those alone: with 5
// selected and 2 holding state it asks about 2.
QString StorageReclaimSheetModel::confirmTitle() const {
    const qsizetype state = stateHoldingSelection().size();
    if (state > 0) return QStringLiteral("%1 of these do not rebuild — continue?").arg(state);
    const qsizetype n = trashableEntries().size();
    return QStringLiteral("Move %1 item%2 to the Trash?").arg(n).arg(core::pluralSuffix(n));
}

// Follows the same test as confirmTitle, so the button always answers the question in the title.
QString StorageReclaimSheetModel::confirmAction() const {
    if (!stateHoldingSelection().isEmpty()) return QStringLiteral("Trash anyway — I know what these are");
    return QStringLiteral("Move %1 to Trash").arg(core::formatBytes(trashableBytes()));
}

// Joins up to three paragraphs: what will not come back, what is skipped, and what is freed. The
// first two appear only when the selection has such entries; the last is always there.
QString StorageReclaimSheetModel::confirmMessage() const {
    QStringList paragraphs;
    if (const auto state = stateHoldingSelection(); !state.isEmpty())
        paragraphs << QStringLiteral("These will not come back on their own:\n\n") +
                          core::bulletLines(Selection::namesAndReasons(state), 3);
    if (const qsizetype p = protectedSelection().size(); p > 0)
        paragraphs << QStringLiteral("Skipping %1 protected item%2 — Kestrova will not delete those.")
                          .arg(p)
                          .arg(core::pluralSuffix(p));
    const auto trashable = trashableEntries();
    paragraphs << QStringLiteral("This frees %1. Items go to the Trash, so you can put them back until you "
                                 "empty it:\n\n")
                          .arg(core::formatBytes(Selection::totalBytes(trashable))) +
                      core::bulletLines(Selection::names(trashable), 5);
    return paragraphs.join(QStringLiteral("\n\n"));
}

ui::ActionOutcome StorageReclaimSheetModel::lastResult() const {
    return reclaimer_ ? reclaimer_->lastResult() : ui::ActionOutcome();
}

// A repeated setting changes nothing and skips the refresh.
void StorageReclaimSheetModel::setSelected(const QString& id, bool selected) {
    if (selection_.setSelected(id, selected)) refresh();
}

// Picks from the visible entries, so a row the user cannot see is not ticked on their behalf.
void StorageReclaimSheetModel::selectRebuilds() {
    selection_.selectGraded(visibleEntries(), ReclaimRank::rebuilds);
    refresh();
}

void StorageReclaimSheetModel::clearSelection() {
    selection_.clear();
    refresh();
}

void StorageReclaimSheetModel::rescan() {
    // canRescan also covers a missing reclaimer, so the pointer needs no test of its own here.
    if (canRescan()) reclaimer_->rescan();
}

void StorageReclaimSheetModel::confirmTrash() {
    // Checked again at the moment of confirming, since the entries or the busy state may have
    // changed while the question was open.
    if (!canTrash()) return;
    // The sheet can close while its pass runs; the pass goes on without it.
    core::whenFinished(reclaimer_->trash(trashableEntries()), this, [this] { clearSelection(); });
}

void StorageReclaimSheetModel::reveal() {
    if (!reclaimer_ || !reclaimer_->location()) return;
    platform::port<platform::FileManager>().showFolder(QUrl::fromLocalFile(reclaimer_->location()->path));
}

// Searches all the reclaimer's entries, not just those under the ceiling.
QString StorageReclaimSheetModel::revealTargetFor(const QString& rowId) const {
    return reclaimer_ ? selection_.firstAmong(reclaimer_->entries(), selection_.gestureIds(rowId)) : QString();
}

void StorageReclaimSheetModel::revealEntry(const QString& id) {
    if (!reclaimer_) return;
    // An id whose entry has gone, for instance after a rescan, opens nothing.
    if (const ReclaimEntry* e = selection_.find(reclaimer_->entries(), id))
        platform::port<platform::FileManager>().showItem(e->url);
}

// The rows are brought up to date before changed goes out, so a listener that reads them along
// with the text finds both in step.
void StorageReclaimSheetModel::refresh() {
    rows_.update(visibleEntries(), selection_.ids());
    emit changed();
}

} // namespace kestrova::storage
