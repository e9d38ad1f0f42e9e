#pragma once

#include "ui/KeyedRows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// A table of rows a view lists under named roles, one of which tells whether the row is selected; the rows
// are updated in place by key (see KeyedRows), never reset. A table names its roles and keeps its own typed
// rows; it hands each new list and selection to `apply` and reads a row's cells in `cell`. When only the
// selection changed, the rows stay and just the selected role changes.
class KeyedTableModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return roleNames_; }

protected:
    KeyedTableModel(QHash<int, QByteArray> roleNames, int selectedRole, QObject* parent);

    virtual qsizetype size() const = 0;
    virtual QString keyAt(qsizetype row) const = 0;
    // Any role but the selected one.
    virtual QVariant cell(qsizetype row, int role) const = 0;

    // `same(held, next)` tells whether a held row still reads as the new one.
    template <class Row, class KeyOf, class Same>
    void apply(QList<Row>& rows, const QList<Row>& next, const QSet<QString>& selection, KeyOf keyOf, Same same) {
        const bool selectionChanged = selection != selection_;
        selection_ = selection;
        KeyedRows::apply(*this, rows, next, keyOf, same);
        if (selectionChanged && !rows.isEmpty())
            emit dataChanged(index(0), index(int(rows.size()) - 1), {selectedRole_});
    }
    template <class Row, class KeyOf>
    void apply(QList<Row>& rows, const QList<Row>& next, const QSet<QString>& selection, KeyOf keyOf) {
        apply(rows, next, selection, keyOf, [](const Row& a, const Row& b) { return a == b; });
    }

private:
    friend struct KeyedRows;
    QHash<int, QByteArray> roleNames_;
    int selectedRole_;
    QSet<QString> selection_;
};

} // namespace kestrova::ui
