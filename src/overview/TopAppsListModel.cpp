/*
 * Keeps a list of app rows in step with what its owner supplies and builds each row's menu. A new
 * list arrives as variants, is unpacked and goes to setRows(), which first settles identity and
 * order by id, then copies changed fields. Views read the result through data() by role, while
 * rowAt() hands out the whole row, pids included.
 */
#include "overview/TopAppsListModel.h"

#include "platform/FileManager.h"
#include "platform/Port.h"
#include "ui/KeyedRows.h"

namespace kestrova::overview {

QStringList TopAppsList::menuEntries(const TopAppsRow& row, bool canQuit) {
    QStringList entries;
    // A row without pids gets no quit entries even when canQuit is true, since there would be
    // nothing to quit.
    if (canQuit && !row.pids.isEmpty()) entries << QStringLiteral("Quit") << QStringLiteral("Force Quit");
    // The divider stands before the reveal entry even when there are no quit entries above it.
    if (row.bundleURL) entries << QStringLiteral("-") << QStringLiteral("Show in File Manager");
    return entries;
}

QStringList TopAppsList::menuEntriesFor(const QVariant& row, bool canQuit) const {
    return menuEntries(row.value<TopAppsRow>(), canQuit);
}

std::optional<QString> TopAppsList::revealInFileManager(const QUrl& url) {
    return platform::port<platform::FileManager>().showItem(url);
}

QVariantList TopAppsRows::rowsVariant() const {
    QVariantList out;
    out.reserve(rows_.size());
    for (const TopAppsRow& row : rows_) out.append(QVariant::fromValue(row));
    return out;
}

void TopAppsRows::setRowsVariant(const QVariantList& rows) {
    QList<TopAppsRow> next;
    next.reserve(rows.size());
    // A variant holding some other type converts to a default row, with an empty id.
    for (const QVariant& row : rows) next.append(row.value<TopAppsRow>());
    setRows(next);
}

void TopAppsRows::setRows(const QList<TopAppsRow>& next) {
    // An equal list emits no signal at all, rowsChanged included.
    if (next == rows_) return;
    // Rows are matched, moved, inserted and removed by id first; a kept row then takes its new fields
    // below, with only the roles that read differently reported.
    ui::KeyedRows::apply(*this, rows_, next, [](const TopAppsRow& row) { return row.id; },
                         [](const TopAppsRow&, const TopAppsRow&) { return true; });
    // Rows are paired by position, which relies on the step above leaving rows_ in the order and
    // length of `next`.
    for (int i = 0; i < int(rows_.size()); ++i) {
        const TopAppsRow& held = rows_[i];
        const TopAppsRow& row = next[i];
        if (held == row) continue;
        QList<int> roles;
        if (held.name != row.name) roles << NameRole;
        if (held.bundleURL != row.bundleURL) roles << BundleRole;
        // Both roles go together because an absent detail and an empty one read as the same text
        // and differ only in HasDetailRole.
        if (held.detail != row.detail) roles << DetailRole << HasDetailRole;
        if (held.value != row.value) roles << ValueRole;
        if (held.fraction != row.fraction) roles << FractionRole;
        // `held` refers to this same element, so the comparisons must come before the assignment,
        // and the assignment before the signal, because views call data() while handling it.
        rows_[i] = row;
        // A change of the processes alone shows nothing; the menu reads the row when it opens.
        if (!roles.isEmpty()) emit dataChanged(index(i), index(i), roles);
    }
    emit rowsChanged();
}

QVariant TopAppsRows::rowAt(int index) const {
    return QVariant::fromValue(index >= 0 && index < rows_.size() ? rows_.at(index) : TopAppsRow{});
}

// The list is flat: a valid parent is itself a row and has no children.
int TopAppsRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant TopAppsRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const TopAppsRow& row = rows_.at(index.row());
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case BundleRole: return row.bundleUrlOrEmpty();
    case DetailRole: return row.detailText();
    case HasDetailRole: return row.hasDetail();
    case ValueRole: return row.value;
    case FractionRole: return row.fraction;
    }
    return {};
}

QHash<int, QByteArray> TopAppsRows::roleNames() const {
    return {{IdRole, "rowId"},         {NameRole, "name"},   {BundleRole, "bundleURL"}, {DetailRole, "detail"},
            {HasDetailRole, "hasDetail"}, {ValueRole, "value"}, {FractionRole, "fraction"}};
}

} // namespace kestrova::overview
