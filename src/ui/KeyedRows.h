#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace kestrova::ui {

// A hand-written list model's rows, updated in place as KeyedListModel updates its values: a new list is
// matched to the rows on show by key, and rows are removed, moved, inserted and changed, never reset, so
// a view keeps its scroll position, its selection and the delegates of the rows that stayed. A model
// names this its friend (`friend struct ui::KeyedRows;`) and hands in its own rows.
struct KeyedRows {
    // keyOf(row) gives a row's key; same(held, next) tells whether a held row still reads as the new one.
    template <class Model, class Row, class KeyOf, class Same>
    static void apply(Model& model, QList<Row>& rows, const QList<Row>& next, KeyOf keyOf, Same same) {
        QSet<QString> nextKeys;
        nextKeys.reserve(next.size());
        for (const Row& row : next) nextKeys.insert(keyOf(row));
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            if (nextKeys.contains(keyOf(rows[i]))) continue;
            int first = i;
            while (first > 0 && !nextKeys.contains(keyOf(rows[first - 1]))) --first;
            model.beginRemoveRows({}, first, i);
            rows.remove(first, i - first + 1);
            model.endRemoveRows();
            i = first;
        }
        QSet<QString> held;
        held.reserve(rows.size());
        for (const Row& row : rows) held.insert(keyOf(row));
        for (int i = 0; i < int(next.size()); ++i) {
            const QString key = keyOf(next[i]);
            int at = -1;
            if (i < int(rows.size()) && keyOf(rows[i]) == key) {
                at = i;
            } else if (held.contains(key)) {
                for (int j = i + 1; j < int(rows.size()); ++j) {
                    if (keyOf(rows[j]) == key) {
                        at = j;
                        break;
                    }
                }
            }
            if (at < 0) {
                model.beginInsertRows({}, i, i);
                rows.insert(i, next[i]);
                model.endInsertRows();
                continue;
            }
            if (at != i) {
                model.beginMoveRows({}, at, at, {}, i);
                rows.move(at, i);
                model.endMoveRows();
            }
            if (!same(rows[i], next[i])) {
                rows[i] = next[i];
                emit model.dataChanged(model.index(i), model.index(i));
            }
        }
        // Rows held twice under one key beyond those the new list has.
        if (rows.size() > next.size()) {
            model.beginRemoveRows({}, int(next.size()), int(rows.size()) - 1);
            rows.resize(next.size());
            model.endRemoveRows();
        }
    }
    template <class Model, class Row, class KeyOf>
    static void apply(Model& model, QList<Row>& rows, const QList<Row>& next, KeyOf keyOf) {
        apply(model, rows, next, keyOf, [](const Row& a, const Row& b) { return a == b; });
    }
};

} // namespace kestrova::ui
