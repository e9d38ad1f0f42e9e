/*
 * Turns the monitor's process list into filtered, sorted rows for a Qt Quick view, and carries
 * clicks and menu actions back out. A new list goes from pullFromMonitor through setProcesses into
 * all_; rebuild filters, sorts and scales a copy, and applyRows edits visible_ into that shape
 * with row-level signals. A change of search text, sort or resource runs rebuild again on the all_
 * already held. Selection, anchor and menu targets name processes by pid and start time, so they
 * survive reordering; dropUnlisted prunes the first two after a new list. Quitting is handed to
 * quitFlow_.
 */
#include "overview/ProcessTableModel.h"

#include "core/Formatters.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"

#include "platform/FileManager.h"
#include "platform/Port.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>

namespace kestrova::overview {
namespace {

const QString kShowGraphicsKey = QStringLiteral("showActivityGraphics");

template <typename T>
int compareValues(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// The sort chain starts as the cpu default, matching the initial resource_. It must hold at least
// one key from here on, because sortBy, sortColumn and sortAscending call first() on it unchecked.
ProcessTableModel::ProcessTableModel(QObject* parent)
    : QAbstractListModel(parent), quitFlow_(new QuitFlow(QuitFlow::Subject::processes, this)),
      sortOrder_(defaultSortOrder(Resource::cpu)) {
    setDefaults(&core::UserDefaults::standard());
    quitFlow_->setDescribe([this](const core::ListedProcess& process) -> std::optional<QString> {
        // The lookup reads all_, not visible_, so a process hidden by the search still gets its
        // name; one that has left the list yields nullopt.
        const auto sample = processWith(process);
        return sample ? std::optional<QString>(sample->name) : std::nullopt;
    });
    connect(quitFlow_, &QuitFlow::sent, this, [this] {
        selection_.clear();
        anchor_.reset();
        emitSelectedRows();
    });
}

ProcessTableModel::~ProcessTableModel() = default;

int ProcessTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(visible_.size());
}

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const {
    // The bounds test also covers an index kept from before rows were removed.
    if (!index.isValid() || index.row() >= visible_.size()) return {};
    const core::ProcessSample& p = visible_.at(index.row());
    switch (role) {
    case PidRole: return p.id;
    case NameRole: return p.name;
    case CommandTextRole: return commandCell(p).first;
    case CommandSecondaryRole: return commandCell(p).second;
    case CommandHelpRole: return commandCell(p).first;
    case CpuTextRole: return cpuText(p);
    // The scale is the largest cpu among the visible rows but at least 1, so this neither divides
    // by zero nor exceeds 1. With a top row at 200, a row at 50 gives 0.25; if the busiest row is
    // at 0.4, the scale stays 1 and its meter shows 0.4.
    case CpuFractionRole: return p.cpu / cpuScale_;
    case MemoryTextRole: return core::formatMemoryBytes(p.memoryBytes);
    case MemoryFractionRole: return double(p.memoryBytes) / memoryScale_;
    case SelectedRole: return selection_.contains(p.listed());
    case HasBundleRole: return p.bundleURL.has_value();
    case BundleUrlRole: return p.bundleUrlOrEmpty();
    default: return {};
    }
}

QHash<int, QByteArray> ProcessTableModel::roleNames() const {
    return {{PidRole, "pid"},
            {NameRole, "name"},
            {CommandTextRole, "commandText"},
            {CommandSecondaryRole, "commandSecondary"},
            {CommandHelpRole, "commandHelp"},
            {CpuTextRole, "cpuText"},
            {CpuFractionRole, "cpuFraction"},
            {MemoryTextRole, "memoryText"},
            {MemoryFractionRole, "memoryFraction"},
            {SelectedRole, "selected"},
            {HasBundleRole, "hasBundle"},
            {BundleUrlRole, "bundleURL"}};
}

void ProcessTableModel::setResource(Resource r) {
    if (r == resource_) return;
    resource_ = r;
    // A resource change discards the user's column choice. The new order is stored before the
    // signals go out, so a handler reading sortColumn sees it, while the rows themselves are
    // reordered only by the rebuild at the end.
    sortOrder_ = defaultSortOrder(r);
    emit resourceChanged();
    emit sortChanged();
    // Whether the swap line shows depends on the resource, and the toggle's help text names it, so
    // both groups of properties are announced although neither the swap figures nor the preference
    // moved.
    emit swapChanged();
    emit showGraphicsChanged();
    rebuild();
}

core::SystemMonitor* ProcessTableModel::monitor() const { return monitor_.data(); }

void ProcessTableModel::setMonitor(core::SystemMonitor* m) {
    if (m == monitor_) return;
    // Without this the former monitor, if still alive, would keep triggering pulls here.
    if (monitor_) disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = m;
    if (m) {
        connect(m, &core::SystemMonitor::processesChanged, this, &ProcessTableModel::pullFromMonitor);
        connect(m, &core::SystemMonitor::snapshotChanged, this, &ProcessTableModel::swapChanged);
        connect(m, &core::SystemMonitor::swapOutChanged, this, &ProcessTableModel::swapChanged);
    }
    emit monitorChanged();
    emit swapChanged();
    // Fills the table at once instead of waiting for the next processesChanged. With a null
    // monitor the pull does nothing and the last rows stay.
    pullFromMonitor();
}

core::ProcessManager* ProcessTableModel::processManager() const { return manager_.data(); }

void ProcessTableModel::setProcessManager(core::ProcessManager* m) {
    if (m == manager_) return;
    manager_ = m;
    // The quit flow gets the manager before the change is announced, so a handler that starts a
    // quit already reaches the new one.
    quitFlow_->setProcessManager(m);
    emit processManagerChanged();
}

void ProcessTableModel::setDefaults(core::UserDefaults* defaults) {
    // There is no early return for an unchanged object, so this disconnect also prevents a second
    // connection, and doubled signals, when the same defaults are passed again.
    if (defaults_) disconnect(defaults_, nullptr, this, nullptr);
    defaults_ = defaults;
    if (defaults_)
        connect(defaults_, &core::UserDefaults::changed, this, [this](const QString& key) {
            if (key == kShowGraphicsKey) {
                emit showGraphicsChanged();
                // showsSwapLine is true only while the graphics are hidden, so the preference
                // changes the swap properties too.
                emit swapChanged();
            }
        });
    emit showGraphicsChanged();
    emit swapChanged();
}

void ProcessTableModel::pullFromMonitor() {
    if (monitor_) setProcesses(monitor_->processes());
}

// The order matters: rebuild and dropUnlisted both read all_, and dropUnlisted signals over the
// rows of visible_, which should already be the new ones.
void ProcessTableModel::setProcesses(QList<core::ProcessSample> processes) {
    all_ = std::move(processes);
    rebuild();
    dropUnlisted();
}

// Membership is tested against all_ rather than visible_, so a selected process that the search
// hides stays selected and is dropped only when it leaves the monitor's list.
void ProcessTableModel::dropUnlisted() {
    // A process the sweep no longer lists, or whose id now has another start time, has ended: what was
    // chosen for it must not reach a process that took over the id.
    QSet<core::ListedProcess> listed;
    listed.reserve(all_.size());
    for (const core::ProcessSample& p : all_) listed.insert(p.listed());
    // Removes the entries no longer listed and returns whether there were any, so selectionChanged
    // is not emitted on passes that leave the selection alone.
    const auto keep = [&](QSet<core::ListedProcess>& set) {
        const qsizetype before = set.size();
        set.removeIf([&](const core::ListedProcess& p) { return !listed.contains(p); });
        return set.size() != before;
    };
    if (keep(selection_)) emitSelectedRows();
    quitFlow_->keepListed(listed);
    if (anchor_ && !listed.contains(*anchor_)) anchor_.reset();
}

void ProcessTableModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    // Only the rows are rebuilt; selection and anchor are left alone, so they come back into view
    // when the text is cleared.
    rebuild();
}

// The pid key breaks ties, so rows with equal figures keep a steady order from one pass to the
// next.
QList<ProcessTableModel::SortKey> ProcessTableModel::defaultSortOrder(Resource r) {
    return {{r == Resource::cpu ? Column::cpu : Column::memory, false}, {Column::pid, true}};
}

void ProcessTableModel::sortBy(Column column) {
    if (sortOrder_.first().column == column) {
        sortOrder_.first().ascending = !sortOrder_.first().ascending;
    } else {
        // Numbers open largest first, texts and identifiers in ascending order, as the table's headers do.
        const bool ascending = column != Column::cpu && column != Column::memory;
        // The old chain is replaced, not extended: clicking memory after app gives memory
        // descending, then pid ascending, with no trace of app. A click on pid needs no second
        // key.
        sortOrder_ = {{column, ascending}};
        if (column != Column::pid) sortOrder_.append({Column::pid, true});
    }
    emit sortChanged();
    rebuild();
}

// Rounds to the tenth that the cell shows, for sorting: 12.31 and 12.34 both become 12.3, so they
// count as equal and the pid decides, instead of rows with the same text trading places on
// invisible differences.
double ProcessTableModel::roundedCPU(double cpu) { return core::roundHalfAwayFromZero(cpu * 10) / 10; }

// Walks the chain until a key differs. Full equality must return false, since std::stable_sort
// requires a strict weak ordering.
bool ProcessTableModel::less(const core::ProcessSample& a, const core::ProcessSample& b) const {
    for (const SortKey& key : sortOrder_) {
        int c = 0;
        switch (key.column) {
        case Column::pid: c = compareValues(a.id, b.id); break;
        case Column::app: c = compareValues(a.name, b.name); break;
        case Column::command: c = compareValues(a.command, b.command); break;
        case Column::cpu: c = compareValues(roundedCPU(a.cpu), roundedCPU(b.cpu)); break;
        case Column::memory: c = compareValues(a.memoryBytes, b.memoryBytes); break;
        }
        if (c != 0) return key.ascending ? c < 0 : c > 0;
    }
    return false;
}

void ProcessTableModel::rebuild() {
    QList<core::ProcessSample> next;
    next.reserve(all_.size());
    QSet<core::ListedProcess> seen;
    seen.reserve(all_.size());
    for (const core::ProcessSample& p : all_) {
        if (!searchText_.isEmpty() && !p.name.contains(searchText_, Qt::CaseInsensitive) &&
            !p.command.contains(searchText_, Qt::CaseInsensitive))
            continue;
        // Rows are matched by pid and start time, so each may be listed once.
        if (seen.contains(p.listed())) continue;
        seen.insert(p.listed());
        next.append(p);
    }
    std::stable_sort(next.begin(), next.end(),
                     [this](const core::ProcessSample& a, const core::ProcessSample& b) { return less(a, b); });
    // Scales cover only the rows that pass the search, so filtering out the heaviest process
    // lengthens the remaining meters.
    double cpuScale = 1, memoryScale = 1;
    for (const core::ProcessSample& p : next) {
        cpuScale = std::max(cpuScale, p.cpu);
        memoryScale = std::max(memoryScale, double(p.memoryBytes));
    }
    // The comparison has to come before the members are overwritten, and they are overwritten
    // before applyRows, because delegates answering its dataChanged read the fractions through
    // data() with the new scales.
    const Rescaled rescaled{cpuScale != cpuScale_, memoryScale != memoryScale_};
    cpuScale_ = cpuScale;
    memoryScale_ = memoryScale;
    applyRows(std::move(next), rescaled);
    // Sent even if no row changed; count and both scale properties rely on it, and by now visible_
    // is final.
    emit layoutRefreshed();
}

namespace {

// Positions in `seq` of one longest strictly increasing run of its values (patience sorting).
QList<int> longestIncreasing(const QList<int>& seq) {
    QList<int> tails; // index in seq of the smallest tail of each run length
    QList<int> before(seq.size(), -1);
    for (int i = 0; i < seq.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                         [&](int t, int value) { return seq[t] < value; });
        // Links to the tail of the next shorter run. This must be read before the append below,
        // which may invalidate the iterator.
        if (at != tails.begin()) before[i] = *(at - 1);
        if (at == tails.end()) tails.append(i);
        else *at = i;
    }
    QList<int> run;
    // Follows the links back from the end of the longest run, prepending so that the positions
    // come out ascending.
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = before[i]) run.prepend(i);
    return run;
}

} // namespace

// A linear search by identity; -1 means the process has no row, either because it ended or because
// the search hides it.
int ProcessTableModel::rowOf(const core::ListedProcess& process) const {
    for (int i = 0; i < visible_.size(); ++i)
        if (visible_[i].listed() == process) return i;
    return -1;
}

void ProcessTableModel::applyRows(QList<core::ProcessSample> next, Rescaled rescaled) {
    // Rows are removed, moved and inserted one by one instead of reset, so the view keeps its scroll
    // position and delegates; only rows off the longest run already in order move, so one process that
    // drops down the ranking is one move, not a shuffle of everything it passes.
    QHash<core::ListedProcess, int> wanted;
    wanted.reserve(next.size());
    for (int i = 0; i < next.size(); ++i) wanted.insert(next[i].listed(), i);

    // Going from the bottom up keeps the indexes still to be visited valid, and adjacent departed
    // rows are removed under a single signal pair.
    for (int i = int(visible_.size()) - 1; i >= 0;) {
        if (wanted.contains(visible_[i].listed())) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(visible_[first - 1].listed())) --first;
        beginRemoveRows({}, first, i);
        visible_.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Survivors in their new order, by their present position; those on its longest increasing run stay.
    QHash<core::ListedProcess, int> present;
    present.reserve(visible_.size());
    for (int i = 0; i < visible_.size(); ++i) present.insert(visible_[i].listed(), i);
    QList<int> order;
    QList<int> survivorAt; // index into next of each entry of order
    for (int i = 0; i < next.size(); ++i)
        if (const auto it = present.constFind(next[i].listed()); it != present.constEnd()) {
            order.append(*it);
            survivorAt.append(i);
        }
    QSet<int> staying; // indexes into next
    // With rows A, B, C, D becoming D, A, B, C, order is 3, 0, 1, 2; the run covers A, B and C, so
    // only D moves, from row 3 to before row 0.
    for (int k : longestIncreasing(order)) staying.insert(survivorAt[k]);

    // From the last place up, each row that is not staying goes just before its successor in the new
    // order; a run of new rows goes in at once.
    for (int i = int(next.size()) - 1; i >= 0; --i) {
        if (staying.contains(i)) continue;
        // The successor is always found: it was either staying or placed by an earlier turn of
        // this loop. The last row has none and goes to the end.
        const int before = i + 1 < next.size() ? rowOf(next[i + 1].listed()) : int(visible_.size());
        if (!present.contains(next[i].listed())) {
            int first = i;
            while (first > 0 && !present.contains(next[first - 1].listed())) --first;
            beginInsertRows({}, before, before + (i - first));
            // Inserting backwards at one fixed position leaves the run in forward order, since
            // each row pushes the later ones down.
            for (int k = i; k >= first; --k) visible_.insert(before, next[k]);
            endInsertRows();
            i = first;
            continue;
        }
        const int from = rowOf(next[i].listed());
        // The row is already in place. beginMoveRows rejects a destination equal to the row or
        // just after it, so such a move must not be started.
        if (from == before || from + 1 == before) continue;
        beginMoveRows({}, from, from, {}, before);
        // beginMoveRows counts the destination before the row is taken out, QList::move after.
        // Moving row 0 to before row 3 therefore lands it at index 2.
        visible_.move(from, from < before ? before - 1 : before);
        endMoveRows();
    }
    Q_ASSERT(visible_.size() == next.size());

    // Every row is now in its place; refresh, in each row, only the roles whose shown value changed, so a
    // pass touches few delegates' bindings (a meter scale that moved changes every non-empty meter).
    const int n = int(next.size());
    QList<std::pair<QList<int>, bool>> work; // per row: the roles to refresh, and whether the sample differs
    work.reserve(n);
    // Differences are gathered for the whole list before any sample is overwritten. Rows just
    // inserted equal their next sample and so need no work.
    for (int i = 0; i < n; ++i) work.append({changedRoles(visible_[i], next[i], rescaled), !(visible_[i] == next[i])});
    for (int i = 0; i < n;) {
        const auto& [roles, differs] = work[i];
        // A sample can differ with no role to refresh, for instance cpu going from 0 to a figure
        // in another field that is not shown; it must still be stored, so only rows with neither
        // are skipped.
        if (roles.isEmpty() && !differs) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < n && work[last + 1].first == roles && (!roles.isEmpty() || work[last + 1].second)) ++last;
        // Neighbours with the same roles are stored first and signalled once, so a view reading
        // back during dataChanged gets the new values for that range.
        for (int k = i; k <= last; ++k) visible_[k] = next[k];
        if (!roles.isEmpty()) emit dataChanged(index(i), index(last), roles);
        i = last + 1;
    }
}

QList<int> ProcessTableModel::changedRoles(const core::ProcessSample& held, const core::ProcessSample& next,
                                           Rescaled rescaled) const {
    QList<int> roles;
    if (held.name != next.name) roles << NameRole;
    if (held.name != next.name || held.command != next.command || held.bundleURL != next.bundleURL)
        roles << CommandTextRole << CommandSecondaryRole << CommandHelpRole;
    // Texts are compared as shown, and only where the figure moved: most rows keep theirs across a pass.
    if (held.cpu != next.cpu && cpuText(held) != cpuText(next)) roles << CpuTextRole;
    // A moved scale changes the meter of a row whose own figure held still, except at zero, where
    // the fraction is 0 under any scale. From 12.31 to 12.34 the text stays 12.3% but the meter is
    // refreshed.
    if (held.cpu != next.cpu || (rescaled.cpu && next.cpu != 0)) roles << CpuFractionRole;
    if (held.memoryBytes != next.memoryBytes &&
        core::formatMemoryBytes(held.memoryBytes) != core::formatMemoryBytes(next.memoryBytes))
        roles << MemoryTextRole;
    if (held.memoryBytes != next.memoryBytes || (rescaled.memory && next.memoryBytes != 0)) roles << MemoryFractionRole;
    if (held.bundleURL != next.bundleURL) roles << HasBundleRole << BundleUrlRole;
    return roles;
}

QString ProcessTableModel::cpuText(const core::ProcessSample& p) { return QString::asprintf("%.1f%%", p.cpu); }

void ProcessTableModel::emitSelectedRows() {
    // The whole list is signalled for this one role, without working out which rows changed. An
    // empty list has no valid index to signal, yet selectionChanged must still go out for
    // canDelete and the count.
    if (!visible_.isEmpty()) emit dataChanged(index(0), index(int(visible_.size()) - 1), {SelectedRole});
    emit selectionChanged();
}

void ProcessTableModel::clickRow(int row, int modifiers) {
    if (row < 0 || row >= visible_.size()) return;
    const core::ListedProcess process = visible_.at(row).listed();
    const bool ctrl = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    // The anchor is a process, not a position, so a range still starts where it did after a pass
    // reordered the rows; an anchor the search hides starts no range.
    const int anchorRow = anchor_ ? rowOf(*anchor_) : -1;
    // A range leaves the anchor where it is, so further Shift-clicks pivot on it: with the anchor
    // at row 2, clicking 5 selects 2 to 5, then clicking 0 selects 0 to 2. With Ctrl as well, the
    // range is added to the selection. Without a visible anchor the click is treated as if Shift
    // were not held.
    if (shift && anchorRow >= 0) {
        QSet<core::ListedProcess> range = ctrl ? selection_ : QSet<core::ListedProcess>{};
        const int from = std::min(anchorRow, row), to = std::max(anchorRow, row);
        for (int i = from; i <= to; ++i) range.insert(visible_.at(i).listed());
        selection_ = range;
    } else if (ctrl) {
        // remove returns false when the process was not selected, which makes this a toggle. The
        // clicked row becomes the anchor even when it was just deselected.
        if (!selection_.remove(process)) selection_.insert(process);
        anchor_ = process;
    } else {
        selection_ = {process};
        anchor_ = process;
    }
    emitSelectedRows();
}

void ProcessTableModel::clearSelection() {
    if (selection_.isEmpty()) return;
    selection_.clear();
    anchor_.reset();
    emitSelectedRows();
}

namespace {

// QSet iterates in no defined order; sorting gives menus and quit requests a repeatable one, with
// the start time deciding between equal pids.
QList<core::ListedProcess> byPid(const QSet<core::ListedProcess>& set) {
    QList<core::ListedProcess> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end(), [](const core::ListedProcess& a, const core::ListedProcess& b) {
        return a.pid != b.pid ? a.pid < b.pid : a.startTime < b.startTime;
    });
    return sorted;
}

} // namespace

QVariantList ProcessTableModel::menuTargets(int row) const {
    QVariantList targets;
    if (row < 0 || row >= visible_.size()) return targets;
    const core::ListedProcess process = visible_.at(row).listed();
    if (selection_.contains(process)) {
        for (const core::ListedProcess& p : byPid(selection_)) targets.append(QVariant::fromValue(p));
    } else {
        targets.append(QVariant::fromValue(process));
    }
    return targets;
}

// Targets come back from QML as loose variants, so values of another type are skipped rather than
// converted into a default process.
QSet<core::ListedProcess> ProcessTableModel::targetSet(const QVariantList& targets) {
    QSet<core::ListedProcess> set;
    for (const QVariant& v : targets)
        if (v.metaType() == QMetaType::fromType<core::ListedProcess>()) set.insert(v.value<core::ListedProcess>());
    return set;
}

QVariantList ProcessTableModel::menuEntries(const QVariantList& targets) const {
    QVariantList entries;
    const QSet<core::ListedProcess> set = targetSet(targets);
    if (set.isEmpty()) return entries;
    const auto entry = [](const QString& action, const QString& text, bool enabled) {
        return QVariantMap{{QStringLiteral("action"), action},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("enabled"), enabled}};
    };
    entries.append(entry(QStringLiteral("quit"), QStringLiteral("Quit"), true));
    entries.append(entry(QStringLiteral("forceQuit"), QStringLiteral("Force Quit"), true));
    if (set.size() == 1) {
        // The extra entries need one target that is still listed. If it has ended since the menu's
        // targets were taken, only the two quit entries remain.
        if (const auto sample = processWith(*set.begin())) {
            entries.append(entry(QStringLiteral("divider"), QString(), false));
            entries.append(
                entry(QStringLiteral("reveal"), QStringLiteral("Show in File Manager"), sample->bundleURL.has_value()));
            entries.append(entry(QStringLiteral("copyPid"), QStringLiteral("Copy PID"), true));
        }
    }
    return entries;
}

void ProcessTableModel::triggerMenu(const QString& action, const QVariantList& targets) {
    const QSet<core::ListedProcess> set = targetSet(targets);
    if (action == QLatin1String("quit")) {
        quitSelected(set);
    } else if (action == QLatin1String("forceQuit")) {
        requestForceQuit(set);
    } else if (set.size() == 1) {
        if (action == QLatin1String("reveal")) revealInFileManager(*set.begin());
        else if (action == QLatin1String("copyPid")) copyPID(set.begin()->pid);
    }
}

void ProcessTableModel::quitSelected(const QSet<core::ListedProcess>& processes) {
    // The selection stays after a refusal or failure, so the user can retry or use the other quit.
    quitFlow_->request({QString(), byPid(processes)}, false);
}

void ProcessTableModel::requestForceQuit(const QSet<core::ListedProcess>& processes) {
    quitFlow_->request({QString(), byPid(processes)}, true);
}

// Matches the id alone and returns the first hit; where a reused pid matters, processWith also
// checks the start time.
std::optional<core::ProcessSample> ProcessTableModel::processWithID(qint32 pid) const {
    for (const core::ProcessSample& p : all_)
        if (p.id == pid) return p;
    return std::nullopt;
}

std::optional<core::ProcessSample> ProcessTableModel::processWith(const core::ListedProcess& process) const {
    for (const core::ProcessSample& p : all_)
        if (p.id == process.pid && p.startTime == process.startTime) return p;
    return std::nullopt;
}

void ProcessTableModel::copyPID(qint32 pid) const {
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(QString::number(pid));
    }
}

void ProcessTableModel::revealInFileManager(const core::ListedProcess& process) const {
    // Looked up again at the moment of the action, so nothing opens for a process that has since
    // left the list.
    const auto sample = processWith(process);
    if (!sample || !sample->bundleURL) return;
    // A failure to open a window is the desktop's to show; the row stays as it was.
    (void)platform::port<platform::FileManager>().showItem(*sample->bundleURL);
}

void ProcessTableModel::refreshNow() {
    if (monitor_) monitor_->refresh();
}

QString ProcessTableModel::title() const {
    return resource_ == Resource::cpu ? QStringLiteral("Processes by CPU") : QStringLiteral("Processes by Memory");
}

QString ProcessTableModel::hint() const {
    return resource_ == Resource::cpu
               ? QStringLiteral("Sorted by current processor share — click a column to re-sort.")
               : QStringLiteral("Sorted by resident memory footprint — click a column to re-sort.");
}

bool ProcessTableModel::showGraphics() const {
    if (!defaults_) return true;
    // A preference that was never stored counts as shown, as does having no defaults object.
    return defaults_->boolValue(kShowGraphicsKey).value_or(true);
}

void ProcessTableModel::toggleGraphics() {
    // No signal is emitted here; the views update through the changed handler connected in
    // setDefaults.
    if (defaults_) defaults_->setValue(kShowGraphicsKey, !showGraphics());
}

QString ProcessTableModel::graphicsToggleText() const {
    return showGraphics() ? QStringLiteral("Hide graph") : QStringLiteral("Show graph");
}

QString ProcessTableModel::graphicsToggleSymbol() const {
    return showGraphics() ? QStringLiteral("chevron.up") : QStringLiteral("chart.bar.xaxis");
}

QString ProcessTableModel::graphicsToggleHelp() const {
    const QString word = resource_ == Resource::cpu ? QStringLiteral("processor") : QStringLiteral("memory");
    return showGraphics() ? QStringLiteral("Hide the live %1 graphics and give the table the space").arg(word)
                          : QStringLiteral("Show the live %1 graphics").arg(word);
}

bool ProcessTableModel::showsSwapLine() const { return resource_ == Resource::memory && !showGraphics(); }

QString ProcessTableModel::swapLineText() const {
    // Without a monitor a default snapshot stands in, so the text can still be built.
    const core::ResourceSnapshot s = monitor_ ? monitor_->snapshot() : core::ResourceSnapshot{};
    return QStringLiteral("Swap: ") + core::formatBytes(s.swapUsedBytes) + QStringLiteral(" used of ") +
           core::formatBytes(s.swapTotalBytes) + QStringLiteral(" allocated");
}

// The rate must exceed 1024, so a trickle of exactly 1024 or less keeps the line hidden.
bool ProcessTableModel::showsSwapOut() const { return monitor_ && swapOutShown(monitor_->swapOutRate()); }

QString ProcessTableModel::swapOutText() const {
    return QStringLiteral("Swapping out at ") + core::formatByteRate(monitor_ ? monitor_->swapOutRate() : 0);
}

// The flag is false only for a command that differs from the name. When they are equal, a bundle
// supplies its local path, or the full URL if it is not a local file; without a bundle the name is
// repeated in the secondary style.
std::pair<QString, bool> ProcessTableModel::commandCell(const core::ProcessSample& p) {
    if (p.command != p.name) return {p.command, false};
    // The sampler found no longer command line: the application's file says more than the name again.
    if (p.bundleURL) return {p.bundleURL->isLocalFile() ? p.bundleURL->toLocalFile() : p.bundleURL->toString(), true};
    return {p.command, true};
}

} // namespace kestrova::overview
