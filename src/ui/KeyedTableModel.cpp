/*
 * Answers a view's reads: the selected role from the set of keys kept here, other roles from the
 * subclass's `cell`, and rows past the end with an empty value.
 */
#include "ui/KeyedTableModel.h"

namespace kestrova::ui {

KeyedTableModel::KeyedTableModel(QHash<int, QByteArray> roleNames, int selectedRole, QObject* parent)
    : QAbstractListModel(parent), roleNames_(std::move(roleNames)), selectedRole_(selectedRole) {}

QVariant KeyedTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size()) return {};
    if (role == selectedRole_) return selection_.contains(keyAt(index.row()));
    return cell(index.row(), role);
}

} // namespace kestrova::ui
