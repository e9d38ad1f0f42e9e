/*
 * Turns the ledger's measurements into the tiles, chart, change summary and four row lists of the
 * storage page, and passes the page's actions on to the services. Figures and texts are worked out
 * from the ledger at each read, while the rows are stored and rebuilt in refresh(). Signals wired
 * in rewire(), a new window and a copied command all lead to refresh(), which fills the rows
 * before it emits changed(). Without a ledger the readers fall back to zeros, empty texts or empty
 * lists. Closing a review may start a new measurement, even one that has to wait for a trash pass
 * still running.
 */
#include "storage/StorageViewModel.h"

#include "core/Formatters.h"
#include "core/VolumeUse.h"
#include "platform/FileManager.h"
#include "platform/Port.h"
#include "storage/StorageCategory.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace kestrova::storage {
namespace {

// The absolute value, computed in unsigned arithmetic because negating the smallest int64 would
// overflow. For -5 the cast gives 2^64 - 5, and 0 minus that wraps round to 5.
std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// What a row offers to do. A default one holds four empty strings, which is what rowFor() uses for
// rows without an action.
struct Action {
    QString kind, label, help, command;
};

// Only the command kind fills the command field. The other kinds leave it empty, and rowFor()
// relies on that to keep their copied flag false.
Action actionFor(const ReclaimMethod& method) {
    switch (method.kind) {
    case ReclaimMethod::Kind::trashContents:
        return {QStringLiteral("review"), QStringLiteral("Review & Reclaim…"),
                QStringLiteral("Lists what is inside, ranked, so you choose before anything moves"), {}};
    case ReclaimMethod::Kind::cacheCleaner:
        return {QStringLiteral("cacheCleaner"), QStringLiteral("Open Cache Cleaner"),
                QStringLiteral("Grades every cached item individually"), {}};
    case ReclaimMethod::Kind::review: return {QStringLiteral("reveal"), QStringLiteral("Reveal"), {}, {}};
    case ReclaimMethod::Kind::command:
        return {QStringLiteral("command"), method.commandLine,
                QStringLiteral("Copies the command. Kestrova never runs it for you — the tool that made this folder "
                               "cleans it up better than a file manager can."),
                method.commandLine};
    }
    return {};
}

} // namespace

StorageViewModel::StorageViewModel(QObject* parent) : QObject(parent) {
    // All four lists identify a row by its "path" value, so rowFor() must go on writing that
    // field.
    for (ui::KeyedListModel* rows : {&locationRows_, &reclaimRows_, &handOffRows_, &changeRows_})
        rows->setKey(QStringLiteral("path"));
}

// The reviewer is shared and can outlive this object, so a review still open is closed here
// instead of being left behind.
StorageViewModel::~StorageViewModel() {
    if (reviewOpen()) endReview();
}

void StorageViewModel::setLedger(StorageLedger* ledger) {
    if (ledger_ == ledger) return;
    ledger_ = ledger;
    emit ledgerChanged();
    rewire();
}

void StorageViewModel::setReclaimer(StorageReclaimer* reclaimer) {
    if (reclaimer_ == reclaimer) return;
    reclaimer_ = reclaimer;
    emit reclaimerChanged();
    rewire();
}

// Drops every connection before making new ones. Replacing one service therefore neither leaves
// the old one calling refresh() nor connects the unchanged one twice.
void StorageViewModel::rewire() {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    if (ledger_)
        for (auto signal : {&StorageLedger::snapshotsChanged, &StorageLedger::isScanningChanged,
                            &StorageLedger::scanProgressChanged, &StorageLedger::lastResultChanged})
            connections_ << connect(ledger_, signal, this, &StorageViewModel::refresh);
    // Only the location matters to the page itself; entries and progress of a review do not
    // trigger a rebuild here.
    if (reclaimer_)
        connections_ << connect(reclaimer_, &StorageReclaimer::locationChanged, this, &StorageViewModel::refresh);
    // Needed even when both services are null, so that rows of a removed ledger disappear.
    refresh();
}

void StorageViewModel::setAppState(core::Navigation* appState) {
    if (appState_ == appState) return;
    appState_ = appState;
    emit appStateChanged();
}

void StorageViewModel::setWindow(int days) {
    // Only 1, 7 and 30 days are accepted. Another number is ignored without a signal and the old
    // window stays.
    if (days == window_ || (days != 1 && days != 7 && days != 30)) return;
    window_ = days;
    refresh();
}

// With no ledger or no snapshot yet this is a default VolumeSpace, so the readers below need no
// null check of their own.
VolumeSpace StorageViewModel::volume() const {
    if (!ledger_) return {};
    const auto latest = ledger_->latestSnapshot();
    return latest ? latest->volume : VolumeSpace{};
}

// The tiles. "larger" is the larger of the two free figures; what lies beyond the total is not free.
QString StorageViewModel::freeValue() const {
    // With 100 in total, 40 available and 120 in the larger figure, the result is capped at 100.
    const VolumeSpace v = volume();
    return core::formatBytes(std::min(v.totalBytes, std::max(v.availableBytes, v.importantAvailableBytes)));
}

double StorageViewModel::usedPercent() const {
    const VolumeSpace v = volume();
    // Also the case before the first measurement, where the divisions below would have no total to
    // divide by.
    if (v.totalBytes == 0) return 0;
    const std::uint64_t larger = std::max(v.availableBytes, v.importantAvailableBytes);
    // As df's Use%: what is in use against what is in use or can still be written.
    if (v.usedBytes) return std::min(1.0, core::volumeUsedFraction(*v.usedBytes, std::min(v.totalBytes, larger))) * 100.0;
    // Used when the volume reports no used figure: a total of 500 with 200 free gives 300 used, or
    // 60 percent. Free space above the total gives 0 instead of wrapping round.
    const std::uint64_t used = v.totalBytes > larger ? v.totalBytes - larger : 0;
    return double(used) / double(v.totalBytes) * 100.0;
}

QString StorageViewModel::freeDetail() const {
    const VolumeSpace v = volume();
    return QStringLiteral("of ") + core::formatBytes(v.totalBytes) + QStringLiteral(" · ") +
           QString::asprintf("%.1f%%", usedPercent()) + QStringLiteral(" used · “df” says ") +
           core::formatBytes(v.availableBytes);
}

core::Tint StorageViewModel::freeTintLevel() const {
    // Each bound belongs to the higher band: exactly 60 is yellow and exactly 85 is red.
    const double used = usedPercent();
    if (used < 60) return core::Tint::orange;
    if (used < 85) return core::Tint::yellow;
    return core::Tint::red;
}

QColor StorageViewModel::freeTint() const { return ui::Theme::instance().tint(freeTintLevel()); }

double StorageViewModel::freeFraction() const {
    // The used share on a scale of 0 to 1, so 75 percent used gives 0.75.
    return usedPercent() / 100.0;
}

QString StorageViewModel::purgeableValue() const {
    const VolumeSpace v = volume();
    // The values are unsigned, so the comparison comes before the subtraction: 40 available
    // against 55 gives 15, while 40 against 30 gives 0 instead of a huge number.
    return core::formatBytes(v.importantAvailableBytes >= v.availableBytes ? v.importantAvailableBytes - v.availableBytes : 0);
}

QString StorageViewModel::purgeableDetail() const {
    const VolumeSpace v = volume();
    return v.availableBytes < v.importantAvailableBytes ? QStringLiteral("The system will free this only when something needs it")
                                                        : QStringLiteral("Nothing the system is holding back right now");
}

QString StorageViewModel::rebuildableValue() const {
    return core::formatBytes(ledger_ ? ledger_->rebuildableTotal() : 0);
}

QString StorageViewModel::rebuildableDetail() const {
    return rebuildableTinted() ? QStringLiteral("In folders your apps make again automatically")
                               : QStringLiteral("Nothing large enough to be worth it");
}

bool StorageViewModel::rebuildableTinted() const {
    return ledger_ && ledger_->rebuildableTotal() != 0;
}

bool StorageViewModel::showsNote() const {
    const VolumeSpace v = volume();
    return v.localSnapshotCount > 0 || v.availableBytes < v.importantAvailableBytes;
}

QString StorageViewModel::noteText() const {
    const VolumeSpace v = volume();
    QString text = QStringLiteral("`df` in a terminal reports ") + core::formatBytes(v.availableBytes) +
                   QStringLiteral(" — what can be written before the system purges anything. **The file manager and the "
                                  "rest of Kestrova show ") +
                   core::formatBytes(v.importantAvailableBytes) +
                   QStringLiteral("**, because the system will free the difference on demand by purging caches and "
                                  "thinning backups. That gap is why free space can jump by tens of gigabytes with "
                                  "nobody deleting anything.");
    // Picks the grammar by count: 1 reads "1 local snapper snapshot is on this volume", 3 reads "3
    // local snapper snapshots are on this volume". With none the sentence is left out.
    if (v.localSnapshotCount >= 1)
        text += QStringLiteral(" %1 local snapper snapshot%2 on this volume — they are invisible in the file manager and "
                               "thinned by snapper's own cleanup rules.")
                    .arg(v.localSnapshotCount)
                    .arg(v.localSnapshotCount == 1 ? QStringLiteral(" is") : QStringLiteral("s are"));
    return text;
}

bool StorageViewModel::showsChart() const {
    return ledger_ && ledger_->freeSpaceDomain().has_value();
}

QString StorageViewModel::chartLabel() const {
    return QStringLiteral("Free space over the last %1 measurements").arg(ledger_ ? ledger_->snapshotCount() : 0);
}

QVariantList StorageViewModel::chartValues() const {
    QVariantList values;
    if (ledger_)
        for (double v : ledger_->freeSpaceSeries()) values << v;
    return values;
}

double StorageViewModel::chartMin() const {
    // The ledger gives no domain when there is nothing to draw. showsChart() is then false, and
    // both ends of the axis fall back to 0.
    const auto domain = ledger_ ? ledger_->freeSpaceDomain() : std::nullopt;
    return domain ? domain->first : 0;
}

double StorageViewModel::chartMax() const {
    const auto domain = ledger_ ? ledger_->freeSpaceDomain() : std::nullopt;
    return domain ? domain->second : 0;
}

bool StorageViewModel::showsNotMeasured() const {
    return !ledger_ || ledger_->latestSizes().isEmpty();
}

QString StorageViewModel::measuredCaption() const {
    const auto latest = ledger_ ? ledger_->latestSnapshot() : std::nullopt;
    if (!latest) return {};
    return QStringLiteral("Measured ") + core::formatRelativeTime(latest->takenAt) +
           QStringLiteral(". Locations nest on purpose — the pip and Homebrew caches are inside User caches, and your "
                          "Flatpak apps inside Application data — so these rows do not sum to the size of the disk. "
                          "Sizes count what each folder occupies; files shared between folders by reflinks or hard "
                          "links (Flatpak's shared runtimes, for one) can be counted in more than one row.");
}

bool StorageViewModel::showsReclaimCard() const {
    // Counts the stored rows, not the ledger's lists, so the answer is current only once refresh()
    // has set them. The divider below works the same way.
    return reclaimRows_.count() > 0 || handOffRows_.count() > 0;
}

bool StorageViewModel::showsReclaimDivider() const {
    return reclaimRows_.count() > 0 && handOffRows_.count() > 0;
}

// Asked of the ledger anew at each call for the chosen window. It is empty without a ledger or
// when the ledger has no comparison to give, and the callers each handle that case.
std::optional<StorageComparison> StorageViewModel::comparison() const {
    return ledger_ ? ledger_->comparison(window_) : std::nullopt;
}

QString StorageViewModel::changesState() const {
    // Only a first measurement shows as measuring. Later scans leave the existing comparison, or
    // the no-history state, on show.
    if (ledger_ && ledger_->isScanning() && ledger_->snapshotCount() == 0) return QStringLiteral("measuring");
    return comparison() ? QStringLiteral("comparison") : QStringLiteral("noHistory");
}

bool StorageViewModel::freeSpaceFell() const {
    const auto c = comparison();
    return c && c->freeSpaceDelta < 0;
}

QString StorageViewModel::summaryText() const {
    const auto c = comparison();
    if (!c) return {};
    // The direction is put in words, so the amount is printed without its sign: a delta of -3 GB
    // reads "fell by" and then 3 GB.
    return (c->freeSpaceDelta < 0 ? QStringLiteral("Free space fell by ") : QStringLiteral("Free space rose by ")) +
           core::formatBytes(magnitude(c->freeSpaceDelta));
}

QString StorageViewModel::betweenText() const {
    const auto c = comparison();
    if (!c) return {};
    return QStringLiteral("Between ") + core::formatRelativeTime(c->from) + QStringLiteral(" and ") +
           core::formatRelativeTime(c->to);
}

bool StorageViewModel::showsNoChange() const {
    const auto c = comparison();
    return c && c->changes.isEmpty();
}

bool StorageViewModel::showsUnexplained() const {
    // Free space down 10 GB with folders up 4 GB leaves 10 - 4 = 6 GB. Down 1 GB with folders up 8
    // GB leaves -7 GB. The threshold is applied to the magnitude, so a remainder in either
    // direction counts.
    const auto c = comparison();
    if (!c) return false;
    // Free space that fell by more than the watched folders grew gives a positive remainder.
    const std::int64_t unexplained = -c->freeSpaceDelta - c->explainedDelta;
    return magnitude(unexplained) >= unexplainedThreshold;
}

QString StorageViewModel::unexplainedText() const {
    const auto c = comparison();
    if (!c || !showsUnexplained()) return {};
    // The same formula as in showsUnexplained(); the two must change together, or the amount shown
    // would not be the one tested against the threshold.
    return core::formatBytes(magnitude(-c->freeSpaceDelta - c->explainedDelta)) +
           QStringLiteral(" is not accounted for by the folders Kestrova watches. It may be in a location outside the "
                          "list, in the system's own files, or in local snapper snapshots.");
}

QString StorageViewModel::deltaText(std::int64_t deltaBytes) {
    // formatBytes() gets an unsigned amount, so the sign is written in front. A plus starts at 1
    // byte, the same bound as the "grew" value in rowFor().
    return (deltaBytes < 1 ? QStringLiteral("−") : QStringLiteral("+")) + core::formatBytes(magnitude(deltaBytes));
}

// Builds the map for one row of any of the four lists. The "copied" value is true only for a row
// whose command equals the last one copied; the test for an empty command comes first, because
// otherwise rows without a command would match while nothing has been copied.
QVariantMap StorageViewModel::rowFor(const StorageChange& change, bool showsSize, bool withAction) const {
    const StorageLocation& l = change.location;
    const Action action = withAction ? actionFor(l.method) : Action{};
    return {
        {QStringLiteral("path"), l.path},
        {QStringLiteral("label"), l.label},
        {QStringLiteral("categorySymbol"), storageCategorySymbol(l.category)},
        {QStringLiteral("rank"), core::rawValue(l.rank)},
        {QStringLiteral("reason"), l.reason},
        {QStringLiteral("showsSize"), showsSize},
        {QStringLiteral("sizeText"), core::formatBytes(change.after)},
        {QStringLiteral("deltaText"), deltaText(change.deltaBytes)},
        {QStringLiteral("grew"), change.deltaBytes >= 1},
        {QStringLiteral("actionKind"), action.kind},
        {QStringLiteral("actionLabel"), action.label},
        {QStringLiteral("actionHelp"), action.help},
        {QStringLiteral("command"), action.command},
        {QStringLiteral("copied"), !action.command.isEmpty() && copiedCommand_ == action.command},
        {QStringLiteral("revealName"), QStringLiteral("Reveal ") + l.label + QStringLiteral(" in the file manager")},
        {QStringLiteral("revealHelp"), QStringLiteral("Reveal ") + l.path + QStringLiteral(" in the file manager")},
    };
}

void StorageViewModel::refresh() {
    // Without a ledger these stay empty, and setting them below clears the rows.
    QVariantList where, reclaim, handOff, changes;
    if (ledger_) {
        const QList<StorageChange> sizes = ledger_->latestSizes();
        // Takes the leading rows in the ledger's own order, at most locationRowLimit of them. The
        // other three lists are not cut.
        for (qsizetype i = 0; i < std::min<qsizetype>(sizes.size(), locationRowLimit); ++i)
            where << rowFor(sizes[i], true, false);
        for (const StorageChange& c : ledger_->reclaimCandidates()) reclaim << rowFor(c, true, true);
        for (const StorageChange& c : ledger_->handOffCandidates()) handOff << rowFor(c, true, true);
        if (const auto c = comparison())
            for (const StorageChange& change : c->changes) changes << rowFor(change, false, false);
    }
    locationRows_.setValues(where);
    reclaimRows_.setValues(reclaim);
    handOffRows_.setValues(handOff);
    changeRows_.setValues(changes);
    // Emitted last, because readers such as showsReclaimCard() look at the row models set just
    // above.
    emit changed();
}

void StorageViewModel::measureIfDue() {
    if (ledger_) ledger_->measureIfDue();
}

void StorageViewModel::scanNow() {
    // The outcome is not awaited here; it comes back through the ledger's signals and refresh().
    if (ledger_) ledger_->runMeasurement(true);
}

void StorageViewModel::reviewAndReclaim(const QString& path) {
    if (!ledger_ || !reclaimer_) return;
    // The page passes only a path, and the full location with its rank and reason comes from the
    // ledger. A path the ledger does not know starts nothing.
    const auto location = ledger_->locationForPath(path);
    if (!location) return;
    reclaimer_->begin(*location);
}

void StorageViewModel::openCacheCleaner() {
    if (appState_) appState_->setSelectionName(QStringLiteral("cache"));
}

void StorageViewModel::reveal(const QString& path) {
    if (path.isEmpty()) return;
    platform::port<platform::FileManager>().showFolder(QUrl::fromLocalFile(path));
}

void StorageViewModel::copyCommand(const QString& command) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(command);
    }
    copiedCommand_ = command;
    // Rebuilds the rows so that the copied mark moves from the previously copied command to this
    // one.
    refresh();
}

void StorageViewModel::endReview() {
    if (!reclaimer_) return;
    // Both flags are read before reset(), which clears trashedAnything. Read afterwards, a
    // finished pass would look as if it had moved nothing.
    const bool trashed = reclaimer_->trashedAnything();
    const bool trashing = reclaimer_->isTrashing();
    reclaimer_->reset();
    QPointer<StorageLedger> ledger = ledger_;
    if (!ledger) return;
    // Items have already moved, so the stored sizes are out of date and a measurement starts at
    // once.
    if (trashed) {
        ledger->runMeasurement(false);
        return;
    }
    // Nothing moved and no pass is running, so the last measurement still stands.
    if (!trashing) return;
    // The pass still running moves its items after the review has closed: measure once it says it moved any.
    // The connections live on the services, so they outlast this page.
    QPointer<StorageReclaimer> reclaimer = reclaimer_;
    // Each handler has to cut both connections, but the handles exist only once connect() has
    // returned. The shared holders let the lambdas capture them first and have them filled in
    // afterwards.
    auto moved = std::make_shared<QMetaObject::Connection>();
    auto ended = std::make_shared<QMetaObject::Connection>();
    *moved = connect(reclaimer, &StorageReclaimer::trashedAnythingChanged, ledger, [reclaimer, ledger, moved, ended] {
        // finishTrash() raises the flag after reset() has lowered it, which is the change awaited
        // here. A change back to false is ignored.
        if (!reclaimer || !reclaimer->trashedAnything()) return;
        // Both connections are cut before measuring, so one late pass leads to one measurement and
        // later reviews do not trigger this handler.
        disconnect(*moved);
        disconnect(*ended);
        ledger->runMeasurement(false);
    });
    *ended = connect(reclaimer, &StorageReclaimer::isTrashingChanged, ledger, [reclaimer, moved, ended] {
        // trashing_ falls after finishTrash() has run, so a pass that moved something has already
        // been handled above. This handler cleans up after a pass in which every item was refused
        // or failed.
        if (reclaimer && reclaimer->isTrashing()) return;
        disconnect(*moved);
        disconnect(*ended);
    });
}

} // namespace kestrova::storage
