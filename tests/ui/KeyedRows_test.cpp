/*
 * Runs KeyedRows::apply through a small flat list model and checks what a view would be told. Each
 * update passes the model, its own row list, the wanted list and a key function. The tests then
 * compare the list with the target, while a model tester checks the signals and spies count
 * resets, moves and data changes.
 */
#include "ui/KeyedRows.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

struct Row {
    QString key;
    int value = 0;
    // Compares value as well as key, so two rows can share a key and still differ.
    friend bool operator==(const Row&, const Row&) = default;
};

class Rows : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return rows_[index.row()].key;
    }
    void update(const QList<Row>& next) {
        kestrova::ui::KeyedRows::apply(*this, rows_, next, [](const Row& r) { return r.key; });
    }
    QString keys() const {
        QString out;
        for (const Row& r : rows_) out += r.key;
        return out;
    }
    int valueAt(int i) const { return rows_[i].value; }

private:
    // The row-change notifiers of QAbstractItemModel are protected, so outside code can call them
    // on this model only as a friend.
    friend struct kestrova::ui::KeyedRows;
    QList<Row> rows_;
};

QList<Row> rowsOf(const QString& keys) {
    QList<Row> out;
    // Every row gets value 1, so a repeated letter, as in "aab", makes rows equal in key and
    // value.
    for (QChar c : keys) out.append({QString(c), 1});
    return out;
}

} // namespace

// Each pass lands by inserts, removals, moves and changes, never a reset, and the model stays sound.
TEST(KeyedRows, PassesLandInPlace) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"", "abc"},   {"abc", ""},   {"abc", "abcd"}, {"abc", "xabc"}, {"abcd", "abd"}, {"abcd", "acbd"},
        {"abcd", "dabc"}, {"abcd", "bcda"}, {"abcd", "dcba"}, {"abc", "xyz"}, {"abcde", "aexcd"}, {"aab", "ab"},
        {"ab", "aab"}, {"abab", "ba"},
    };
    for (const Case& c : cases) {
        Rows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.update(rowsOf(QString::fromLatin1(c.from)));
        // Created after the first fill, so only the pass from one list to the other is counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.update(rowsOf(QString::fromLatin1(c.to)));
        EXPECT_EQ(model.keys(), QString::fromLatin1(c.to)) << c.from << " -> " << c.to;
        EXPECT_EQ(resets.count(), 0) << c.from << " -> " << c.to;
    }
}

TEST(KeyedRows, OnlyChangedRowsAreReported) {
    Rows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update({{"a", 1}, {"b", 2}, {"c", 3}});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    // Moving c from row 2 to row 0 pushes a and b down, so one move is enough. Only b has a new
    // value, and it ends at row 2.
    model.update({{"c", 3}, {"a", 1}, {"b", 5}});
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(model.valueAt(2), 5);
    EXPECT_EQ(moves.count(), 1);
    changes.clear();
    model.update({{"c", 3}, {"a", 1}, {"b", 5}});
    EXPECT_EQ(changes.count(), 0);
}
