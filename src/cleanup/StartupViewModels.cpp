/*
 * Filters the launch items by scope and query, keeps the survivors as the model's rows and words
 * the cells, summary and empty state from them. The functions in `view` work on plain values; the
 * model feeds them from the manager, the query and the stored scope. Setting any of these three,
 * or a signal from the manager about its items or counts, leads to rebuild(), which updates rows_
 * and then emits changed(). The row-based calls index the same filtered list, so a row number
 * holds only until the next rebuild.
 */
#include "cleanup/StartupViewModels.h"

#include "core/UserDefaults.h"
#include "platform/FileManager.h"
#include "platform/NativePath.h"
#include "platform/Port.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <unistd.h>

namespace kestrova::cleanup {
using core::LaunchItem;
using core::LaunchItemOrigin;

namespace view {

QList<LaunchItem> filtered(const QList<LaunchItem>& items, LaunchItemScope scope, const QString& query) {
    const QString q = query.trimmed();
    QList<LaunchItem> out;
    for (const LaunchItem& item : items) {
        // Under "yours" only system items drop out: installed ones stay, although the user can't
        // switch them.
        if (scope != LaunchItemScope::all && item.origin == LaunchItemOrigin::system) continue;
        // An empty query keeps every item in scope. Otherwise a hit in either text is enough: "
        // ssh " is trimmed to "ssh" and keeps an item labelled "SSH-Agent.service", whatever its
        // program is.
        if (!q.isEmpty() && !item.label.contains(q, Qt::CaseInsensitive) && !item.program.contains(q, Qt::CaseInsensitive))
            continue;
        out.push_back(item);
    }
    return out;
}

// The counts ignore the query, so this number stays put while the user types. An origin with no
// items has no entry, hence the default of 0.
std::int64_t hiddenCount(const QHash<LaunchItemOrigin, std::int64_t>& counts, LaunchItemScope scope) {
    return scope == LaunchItemScope::all ? 0 : counts.value(LaunchItemOrigin::system, 0);
}

// 1 row with 0 hidden reads "1 item"; 12 rows with 140 hidden read "12 items · 140 system services
// hidden".
QString summary(qsizetype rows, std::int64_t hidden) {
    QString s = QString::number(rows) + QStringLiteral(" item") + (rows == 1 ? QString() : QStringLiteral("s"));
    if (hidden >= 1) s += QStringLiteral(" · ") + QString::number(hidden) + QStringLiteral(" system services hidden");
    return s;
}

// A selected row without a source file is passed over: with rows 0 and 1 selected and no source on
// row 0, the answer is 1.
int menuTarget(const QList<LaunchItem>& rows, const QStringList& selectedIds) {
    for (int i = 0; i < rows.size(); ++i)
        if (selectedIds.contains(rows[i].id) && rows[i].source) return i;
    return -1;
}

} // namespace view

namespace {
const QString scopeKey = QStringLiteral("startupScope");
}

StartupModel::StartupModel(QObject* parent) : QAbstractListModel(parent) {}

void StartupModel::setLaunchItems(LaunchItemsManager* m) {
    if (manager_ == m) return;
    // The null signal and slot act as wildcards, so all links from the old manager to this model
    // go at once; otherwise its signals would still set off rebuilds here.
    if (manager_) disconnect(manager_, nullptr, this, nullptr);
    manager_ = m;
    if (m) {
        connect(m, &LaunchItemsManager::itemsChanged, this, &StartupModel::rebuild);
        // The summary reads the counts while the rows come from the items, so either signal alone
        // can make the shown texts stale.
        connect(m, &LaunchItemsManager::countsChanged, this, &StartupModel::rebuild);
    }
    rebuild();
}

void StartupModel::setQuery(const QString& q) {
    if (q == query_) return;
    query_ = q;
    rebuild();
}

// Kept in the program's one settings file, where its defaults and resets see it.
QString StartupModel::scopeRaw() const {
    // Passing the stored text through the enum and back gives callers one fixed spelling per
    // scope, even when the settings file holds something else.
    return rawValue(launchItemScopeFromRaw(
        core::UserDefaults::standard().stringValue(scopeKey).value_or(QStringLiteral("yours"))));
}

void StartupModel::setScopeRaw(const QString& raw) {
    // The comparison is with the scope in effect. Writing the current scope leaves the settings
    // untouched; writing an unknown text stores its normalised form.
    if (raw == scopeRaw()) return;
    core::UserDefaults::standard().setValue(scopeKey, rawValue(launchItemScopeFromRaw(raw)));
    rebuild();
}

void StartupModel::rebuild() {
    // Rows kept by id, and every kept row read again: its texts also follow the manager's state.
    ui::KeyedRows::apply(
        *this, rows_,
        manager_ ? view::filtered(manager_->items(), launchItemScopeFromRaw(scopeRaw()), query_) : QList<LaunchItem>(),
        [](const LaunchItem& item) { return item.identity(); }, [](const LaunchItem&, const LaunchItem&) { return false; });
    // Sent after the rows are in place, so a handler that reads count or summary gets values that
    // match the table.
    emit changed();
}

QString StartupModel::summaryText() const {
    const std::int64_t hidden =
        manager_ ? view::hiddenCount(manager_->counts(), launchItemScopeFromRaw(scopeRaw())) : 0;
    return view::summary(rows_.size(), hidden);
}

// Headline, symbol and message branch on the same test of query_. A change to one test belongs in
// all three, or they would describe different situations.
QString StartupModel::emptyHeadline() const {
    return query_.isEmpty() ? QStringLiteral("Nothing starts itself") : QStringLiteral("No match");
}
QString StartupModel::emptySymbol() const {
    return query_.isEmpty() ? QStringLiteral("bolt") : QStringLiteral("magnifyingglass");
}
QString StartupModel::emptyMessage() const {
    if (query_.isEmpty())
        return QStringLiteral("Nothing you or an installer added runs at login on this computer. Switch to All to see "
                              "the services the system runs for itself.");
    return QStringLiteral("No startup item matches “") + query_ +
           QStringLiteral("”. Switch to All to include the services the system runs for itself.");
}

// A list model has no nested rows, so a valid parent must report 0; otherwise a view could look
// for children under each row.
int StartupModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> StartupModel::roleNames() const {
    // The delegates bind to these names, so renaming one here breaks its binding in the view.
    return {{IdRole, "itemId"}, {NameRole, "name"},         {LabelRole, "label"},         {AddedByRole, "addedBy"},
            {AddedByTipRole, "addedByTip"}, {ProgramRole, "program"}, {ProgramTipRole, "programTip"},
            {LoadedRole, "loaded"},     {LoadedTextRole, "loadedText"}, {LoadedTipRole, "loadedTip"},
            {SwitchableRole, "switchable"}, {WritableRole, "writable"}, {ActionRole, "action"},
            {ActionTipRole, "actionTip"}};
}

QVariant StartupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const LaunchItem& item = rows_[index.row()];
    const QString youTip = QStringLiteral("Added for your account — you can turn this off");
    const QString installedTip = QStringLiteral("Put here by an app's installer, for every user");
    const QString systemTip = QStringLiteral("Part of the system, installed with its packages");
    // This one flag decides whether a row offers a switch: SwitchableRole, the action's text and
    // its tip all follow from it.
    const bool user = item.origin == LaunchItemOrigin::user;
    switch (role) {
    case IdRole: return item.id;
    // A label keeps the bytes of a file name that is not UTF-8; the user reads those as replacement characters.
    case NameRole: return platform::displayPath(item.displayName());
    case LabelRole: return platform::displayPath(item.label);
    case AddedByRole:
        return user ? QStringLiteral("You")
                    : item.origin == LaunchItemOrigin::installed ? QStringLiteral("Installed app") : QStringLiteral("System");
    case AddedByTipRole: return user ? youTip : item.origin == LaunchItemOrigin::installed ? installedTip : systemTip;
    // The dash is for the cell only; the tip role below passes the empty text on.
    case ProgramRole: return item.program.isEmpty() ? QStringLiteral("—") : item.program;
    case ProgramTipRole: return item.program;
    case LoadedRole: return item.isLoaded;
    case LoadedTextRole: return item.isLoaded ? QStringLiteral("Yes") : QStringLiteral("No");
    case LoadedTipRole:
        return item.isLoaded ? QStringLiteral("Enabled or running now") : QStringLiteral("Not enabled or running right now");
    case SwitchableRole: return user;
    case WritableRole:
        // The source is tested first, since dereferencing an empty optional is undefined. access()
        // also fails for a file that no longer exists, so such a row reads as not writable.
        return item.source && ::access(platform::nativePath(item.source->toLocalFile()).constData(), W_OK) == 0;
    case ActionRole: return user ? (item.isLoaded ? QStringLiteral("Disable") : QStringLiteral("Enable")) : QStringLiteral("—");
    case ActionTipRole: return user ? QString() : item.origin == LaunchItemOrigin::installed ? installedTip : systemTip;
    }
    return {};
}

void StartupModel::refresh() {
    if (manager_) manager_->refresh();
}

void StartupModel::toggle(int row) {
    if (!manager_ || row < 0 || row >= rows_.size()) return;
    // A copy, because setEnabled() takes a reference and a rebuild during the call could replace
    // the row it points to. rows_ is not changed here: the new state arrives through the manager's
    // signals.
    const LaunchItem item = rows_[row];
    manager_->setEnabled(item, !item.isLoaded);
}

QString StartupModel::labelAt(int row) const {
    return row >= 0 && row < rows_.size() ? platform::displayPath(rows_[row].label) : QString();
}
QString StartupModel::sourcePathAt(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].source ? rows_[row].source->toLocalFile() : QString();
}

void StartupModel::revealAt(int row) const {
    // sourcePathAt() does the range check and returns an empty path for a row without a source, so
    // both cases end here quietly.
    const QString path = sourcePathAt(row);
    if (!path.isEmpty()) platform::port<platform::FileManager>().showItem(QUrl::fromLocalFile(path));
}

void StartupModel::copyLabelAt(int row) const {
    if (row < 0 || row >= rows_.size()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        // Copies the label as displayed, so bytes that are not UTF-8 arrive as replacement
        // characters.
        clipboard->setText(platform::displayPath(rows_[row].label));
    }
}

} // namespace kestrova::cleanup
