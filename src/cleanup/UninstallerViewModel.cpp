/*
 * Joins the disk monitor's app list with the engine's installed-app records to fill the rows, and
 * derives the page's texts, sums and switches from the chosen row. The derived values are not
 * stored: getters work them out at each read from rows_, selectedId_, checked_ and the engine, and
 * `changed` tells the page to read again. New apps, new records or a new search lead to rebuild().
 * Choosing an app goes through setSelectedAppID(), which asks the engine for a scan; the results
 * arrive later through the engine's signals. removeChecked() hands the ticked rows back to the
 * engine and deselects the app if it was to go too.
 */
#include "cleanup/UninstallerViewModel.h"
#include "core/CacheItemVerdict.h"

#include "core/Formatters.h"
#include "core/WhenFinished.h"
#include "platform/NativePath.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPromise>
#include <memory>

namespace kestrova::cleanup {
using platform::AppKind;

namespace {

// The kinds whose own files stay with a package manager. For the others, AppImages and plain
// desktop entries, the engine's file verdict decides what moves.
bool isPackaged(AppKind kind) { return kind == AppKind::dpkg || kind == AppKind::flatpak || kind == AppKind::snap; }

} // namespace

// Filters without sorting, so the monitor's order stays. The records are loaded away from the main
// thread, so the result is empty until the first load has delivered them; the engine's appsChanged
// then leads to a second pass.
QList<core::AppDiskUsage> view::filteredApps(const QList<core::AppDiskUsage>& apps, const UninstallerManager& engine,
                                             const QString& search) {
    QList<core::AppDiskUsage> kept;
    for (const core::AppDiskUsage& app : apps) {
        const QString path = app.bundleURL.path();
        if (path.startsWith(QLatin1String("/System"))) continue;
        const auto record = engine.record(path);
        // What installed an app decides who removes it; an app not yet described is not offered.
        if (!record) continue;
        if (UninstallerManager::isOwnApp(app.bundleURL, record)) continue;
        // A program of its own is listed whether it moves or stays (its leftovers can still go).
        if (!isPackaged(record->kind)) {
            // No file to move and no reason for keeping one means there is no program file to
            // speak of, so the entry is left out. A kept file has a reason and passes.
            const AppFileVerdict file = engine.appFile(path);
            if (!file.url && file.keptReason.isEmpty()) continue;
        }
        if (!search.isEmpty() && !app.name.contains(search, Qt::CaseInsensitive)) continue;
        kept << app;
    }
    return kept;
}

UninstallerViewModel::UninstallerViewModel(QObject* parent) : QAbstractListModel(parent) {}

// A valid parent has no children, as Qt expects of a flat list model.
int UninstallerViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

// An invalid index, a row past the end or an unknown role gives an empty QVariant.
QVariant UninstallerViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const core::AppDiskUsage& app = rows_[index.row()];
    switch (role) {
    case PathRole: return app.bundleURL.path();
    case NameRole: return app.name;
    case SizeTextRole: return core::formatBytes(app.sizeBytes);
    case UrlRole: return app.bundleURL;
    // Compared at each read, not stored in the row, so a new selection has to announce this role
    // through dataChanged.
    case SelectedRole: return app.bundleURL.path() == selectedId_;
    default: return {};
    }
}

QHash<int, QByteArray> UninstallerViewModel::roleNames() const {
    return {{PathRole, "path"}, {NameRole, "name"}, {SizeTextRole, "sizeText"}, {UrlRole, "url"}, {SelectedRole, "selected"}};
}

void UninstallerViewModel::setDisk(disks::DiskMonitor* disk) {
    if (disk_ == disk) return;
    // The old monitor may live on after the swap; without this its signals would still reload the
    // list.
    for (const auto& c : diskConnections_) disconnect(c);
    diskConnections_.clear();
    disk_ = disk;
    if (disk_) diskConnections_ << connect(disk_, &disks::DiskMonitor::appDisksChanged, this, &UninstallerViewModel::appsChanged);
    // Runs for a null disk too, which empties the list.
    appsChanged();
}

void UninstallerViewModel::setUninstaller(UninstallerManager* engine) {
    if (engine_ == engine) return;
    for (const auto& c : engineConnections_) disconnect(c);
    engineConnections_.clear();
    engine_ = engine;
    if (engine_) {
        // These four signals alter values that getters read straight from the engine, so passing
        // them on as `changed` is enough. The two connected below need work first: one may start a
        // waiting scan, the other refills the rows.
        for (auto signal : {&UninstallerManager::leftoversChanged, &UninstallerManager::isRemovingChanged,
                            &UninstallerManager::lastMessageChanged, &UninstallerManager::lastResultChanged})
            engineConnections_ << connect(engine_, signal, this, &UninstallerViewModel::changed);
        engineConnections_ << connect(engine_, &UninstallerManager::isScanningChanged, this, &UninstallerViewModel::scanningChanged);
        engineConnections_ << connect(engine_, &UninstallerManager::appsChanged, this, [this] { rebuild(); });
        // Asked for after the connections are made, so the appsChanged that ends the load is not
        // missed.
        engine_->loadApps();
    }
    rebuild();
}

void UninstallerViewModel::setAppState(core::Navigation* state) {
    if (appState_ == state) return;
    for (const auto& c : stateConnections_) disconnect(c);
    stateConnections_.clear();
    appState_ = state;
    if (appState_) stateConnections_ << connect(appState_, &core::Navigation::uninstallTargetChanged, this, &UninstallerViewModel::adoptPendingTarget);
    emit changed();
    adoptPendingTarget();
}

// Takes the target once: it is cleared before the selection changes, so a signal raised by the
// clearing finds an empty target and returns here.
void UninstallerViewModel::adoptPendingTarget() {
    if (!appState_) return;
    const QString target = appState_->uninstallTargetText();
    if (target.isEmpty()) return;
    // Taken even when no listed app has that path: the pane then shows nothing selected.
    appState_->setUninstallTargetText(QString());
    setSelectedAppID(target);
}

// New disk figures can bring apps without a record. The rebuild here uses the records at hand, and
// the engine's appsChanged brings another once the load is done.
void UninstallerViewModel::appsChanged() {
    if (engine_) engine_->loadApps();
    rebuild();
}

void UninstallerViewModel::scanningChanged() {
    // The engine ignores a scan while one runs; the chosen app is scanned once the other's ends, so its
    // header never stands over another app's leftovers.
    if (engine_ && !engine_->isScanning() && std::exchange(scanPending_, false)) {
        // The flag is already cleared here, so signals raised by the new scan do not start
        // another. The path check saves a repeat: choose B while A is scanned, then A again, and
        // the flag is set although the results that arrive are already A's.
        const auto app = selectedApp();
        if (app && engine_->leftoversFor() != app->bundleURL.path()) engine_->scanLeftovers(*app);
    }
    emit changed();
}

// Leaves selectedId_ and checked_ alone. A chosen app that drops out of the rows makes
// selectedApp() empty, and it counts as chosen again when its row returns.
void UninstallerViewModel::rebuild() {
    QList<core::AppDiskUsage> all;
    if (disk_) all = disk_->appDisks();
    // Without an engine there are no records to judge the apps by, so none is listed.
    QList<core::AppDiskUsage> next = engine_ ? view::filteredApps(all, *engine_, search_) : QList<core::AppDiskUsage>{};
    // Kept rows are read again: whether one is the selected app is not part of the row.
    ui::KeyedRows::apply(*this, rows_, next, [](const core::AppDiskUsage& app) { return app.identity(); },
                         [](const core::AppDiskUsage&, const core::AppDiskUsage&) { return false; });
    emit changed();
}

void UninstallerViewModel::setSearchText(const QString& text) {
    if (search_ == text) return;
    search_ = text;
    rebuild();
}

// Choosing the same id again does nothing, so it neither rescans nor loses the ticks. The ticks
// and switches are reset before the scan is requested, so a signal raised during that call never
// shows the old app's ticks under the new one.
void UninstallerViewModel::setSelectedAppID(const QString& id) {
    if (selectedId_ == id) return;
    selectedId_ = id;
    checked_.clear();
    includeApp_ = true;
    scanPending_ = false;
    if (const auto app = selectedApp(); app && engine_) {
        // Read before the call below: afterwards isScanning() could be true because of this very
        // scan, and the app would be marked as waiting for no reason.
        scanPending_ = engine_->isScanning();
        engine_->scanLeftovers(*app);
    }
    // Two rows can change, the one left and the one chosen, and their positions are not tracked,
    // so the whole range is announced. An empty list has no valid first and last index to give.
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(count() - 1), {SelectedRole});
    emit changed();
}

void UninstallerViewModel::setIncludeApp(bool on) {
    if (includeApp_ == on) return;
    includeApp_ = on;
    emit changed();
}

// Searches the listed rows, not the monitor, so an app hidden by the search or the filter cannot
// be removed or measured while it is out of sight.
std::optional<core::AppDiskUsage> UninstallerViewModel::selectedApp() const {
    if (selectedId_.isEmpty()) return std::nullopt;
    for (const core::AppDiskUsage& app : rows_)
        if (app.bundleURL.path() == selectedId_) return app;
    return std::nullopt;
}

QString UninstallerViewModel::selectedName() const {
    const auto app = selectedApp();
    return app ? app->name : QString();
}

QString UninstallerViewModel::selectedPath() const {
    const auto app = selectedApp();
    return app ? platform::displayPath(app->bundleURL.path()) : QString();
}

QUrl UninstallerViewModel::selectedUrl() const {
    const auto app = selectedApp();
    return app ? app->bundleURL : QUrl();
}

// Empty until the chosen app has a record.
QString UninstallerViewModel::kindLine() const {
    const auto app = selectedApp();
    const auto record = app && engine_ ? engine_->record(app->bundleURL.path()) : std::nullopt;
    if (!record) return {};
    switch (record->kind) {
    case AppKind::appImage: return QStringLiteral("AppImage");
    case AppKind::desktop: return QStringLiteral("Installed in your home folder");
    case AppKind::dpkg: return QStringLiteral("Debian package “%1”: its package manager removes it").arg(record->packageId);
    case AppKind::flatpak: return QStringLiteral("Flatpak “%1”: its package manager removes it").arg(record->packageId);
    case AppKind::snap: return QStringLiteral("Snap “%1”: its package manager removes it").arg(record->packageId);
    }
    return {};
}

// An app the engine does not know yields a default verdict without a url, so it counts as not
// removable.
bool UninstallerViewModel::canRemoveApp() const {
    const auto app = selectedApp();
    if (!app || !engine_) return false;
    return engine_->appFile(app->bundleURL.path()).url.has_value();
}

QString UninstallerViewModel::keptLine() const {
    const auto app = selectedApp();
    return app && engine_ ? engine_->appFile(app->bundleURL.path()).keptReason : QString();
}

QString UninstallerViewModel::removalCommand() const {
    const auto app = selectedApp();
    const auto record = app && engine_ ? engine_->record(app->bundleURL.path()) : std::nullopt;
    return record ? UninstallerManager::removalCommand(*record).value_or(QString()) : QString();
}

// Results of an earlier scan stay in the engine until new ones are published, so both the scan's
// owner and each item's own path are compared with the chosen app.
QList<LeftoverItem> UninstallerViewModel::shownLeftovers() const {
    const auto app = selectedApp();
    if (!app || !engine_ || engine_->leftoversFor() != app->bundleURL.path()) return {};
    QList<LeftoverItem> shown;
    for (const LeftoverItem& item : engine_->leftovers())
        if (item.appPath == app->bundleURL.path()) shown << item;
    return shown;
}

// Starts from the shown rows and not from checked_, so an id whose leftover is gone neither adds
// to the sum nor reaches the engine.
QList<LeftoverItem> UninstallerViewModel::checkedLeftovers() const {
    QList<LeftoverItem> ticked;
    for (const LeftoverItem& item : shownLeftovers())
        if (checked_.contains(item.id)) ticked << item;
    return ticked;
}

// The app's size counts under the same condition that lets it move. With ticked leftovers of 2 MB
// and 3 MB and an app of 10 MB the sum is 15 MB, or 5 MB when the program file is kept.
quint64 UninstallerViewModel::selectedBytes() const {
    quint64 sum = 0;
    for (const LeftoverItem& item : checkedLeftovers()) sum += item.sizeBytes;
    const auto app = selectedApp();
    if (app && includeApp_ && canRemoveApp()) sum += app->sizeBytes;
    return sum;
}

QVariantList UninstallerViewModel::leftovers() const {
    QVariantList list;
    for (const LeftoverItem& item : shownLeftovers()) {
        // The grade depends on the category alone, so leftovers of one category share rank and
        // reason.
        const core::ReclaimVerdict verdict = UninstallerManager::leftoverVerdict(item.category);
        list << QVariantMap{{QStringLiteral("id"), item.id},
                            {QStringLiteral("name"), platform::displayPath(item.url.fileName())},
                            {QStringLiteral("category"), item.category},
                            {QStringLiteral("sizeText"), core::formatBytes(item.sizeBytes)},
                            {QStringLiteral("rank"), core::rawValue(verdict.rank)},
                            {QStringLiteral("reason"), verdict.reason},
                            {QStringLiteral("checked"), checked_.contains(item.id)}};
    }
    return list;
}

QString UninstallerViewModel::leftoversHeader() const {
    return QStringLiteral("Leftover Files (%1)").arg(shownLeftovers().size());
}

// Tells "searched and found nothing" apart from "not searched yet" and "still searching", where
// the shown list is empty as well.
bool UninstallerViewModel::showsNothingLeft() const {
    const auto app = selectedApp();
    return app && engine_ && !engine_->isScanning() && engine_->leftoversFor() == app->bundleURL.path() &&
           shownLeftovers().isEmpty();
}

QString UninstallerViewModel::includeAppLabel() const {
    return QStringLiteral("Also move ") + selectedName() + QStringLiteral(" to Trash");
}

QString UninstallerViewModel::selectAllLabel() const {
    const qsizetype n = shownLeftovers().size();
    // Without n > 0 an empty list with no ticks would compare 0 with 0 and offer to deselect.
    return n > 0 && checked_.size() == n ? QStringLiteral("Deselect All") : QStringLiteral("Select All");
}

QString UninstallerViewModel::moveLabel() const {
    return QStringLiteral("Move to Trash (") + core::formatBytes(selectedBytes()) + QLatin1Char(')');
}

// One ticked leftover is enough, and so is the app alone. includeApp_ starts out on for packaged
// apps too, hence the added canRemoveApp().
bool UninstallerViewModel::canMove() const {
    if (!hasSelection() || isRemoving()) return false;
    return !checkedLeftovers().isEmpty() || (includeApp_ && canRemoveApp());
}

QString UninstallerViewModel::confirmTitle() const {
    return QStringLiteral("Move %1 and %2 leftover item(s) to the Trash?").arg(selectedName()).arg(checkedLeftovers().size());
}

QString UninstallerViewModel::confirmMessage() const {
    const QString note = QStringLiteral("Items are moved to the Trash, not deleted — you can restore them from there.");
    const auto app = selectedApp();
    if (!app || !engine_ || !includeApp_) return note;
    // The exact entry that moves, as the guard computed it, or why the program stays.
    const AppFileVerdict file = engine_->appFile(app->bundleURL.path());
    if (!file.keptReason.isEmpty()) return file.keptReason + QStringLiteral("\n\n") + note;
    if (!file.url) return note;
    return QStringLiteral("The program file “%1” moves to the Trash.\n\n")
               .arg(platform::displayPath(core::abbreviatedHomePath(QUrl::fromLocalFile(file.moved)))) +
           note;
}

void UninstallerViewModel::setChecked(const QString& id, bool on) {
    if (on == checked_.contains(id)) return;
    if (on) checked_.insert(id);
    else checked_.remove(id);
    emit changed();
}

// With 3 rows shown and 1 ticked, all 3 become ticked; the next call finds 3 against 3 and clears
// them.
void UninstallerViewModel::toggleSelectAll() {
    const QList<LeftoverItem> shown = shownLeftovers();
    if (shown.isEmpty()) return;
    // The same count comparison as the label: ids of rows already moved still count here.
    if (checked_.size() == shown.size()) {
        checked_.clear();
    } else {
        // Cleared before filling so that ids of rows no longer shown drop out; otherwise the count
        // could exceed the shown rows and the next call would not deselect.
        checked_.clear();
        for (const LeftoverItem& item : shown) checked_.insert(item.id);
    }
    emit changed();
}

// The app, the ticks and withApp are fixed at the call, so switches changed during the removal do
// not alter what was asked for. Without a chosen app or an engine the future is already finished.
QFuture<void> UninstallerViewModel::removeChecked() {
    const auto app = selectedApp();
    if (!app || !engine_) return QtFuture::makeReadyFuture();
    const bool withApp = includeApp_ && canRemoveApp();
    // The page can close while the removal runs: it then finishes without it, and the returned future
    // still finishes (cancelled) rather than never.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> finished = promise->future();
    core::whenFinished(engine_->remove(*app, checkedLeftovers(), withApp), this, [this, withApp, promise] {
        // Deselects before the promise finishes, so whoever waits on the future finds the
        // selection and ticks already empty. When just leftovers were moved, the app stays chosen.
        if (withApp) setSelectedAppID(QString());
        promise->finish();
    });
    return finished;
}

// Leaves the clipboard as it is when there is no command to copy.
void UninstallerViewModel::copyRemovalCommand() const {
    const QString command = removalCommand();
    if (command.isEmpty()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(command);
}

} // namespace kestrova::cleanup
