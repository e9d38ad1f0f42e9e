#include "ui/KeyedListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using kestrova::ui::KeyedListModel;

namespace {

QVariantMap row(const QString& id, double value) { return {{QStringLiteral("id"), id}, {QStringLiteral("value"), value}}; }

QStringList ids(const KeyedListModel& model) {
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) out << model.get(i).toMap().value(QStringLiteral("id")).toString();
    return out;
}

} // namespace

TEST(KeyedListModel, PassesUpdateRowsInPlaceByKey) {
    KeyedListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setKey(QStringLiteral("id"));
    model.setValues({row("a", 1), row("b", 2), row("c", 3)});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // "b" left, "d" came, "c" moved above "a", and "a" changed its value.
    model.setValues({row("c", 3), row("a", 5), row("d", 4)});
    EXPECT_EQ(ids(model), (QStringList{"c", "a", "d"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(changes.count(), 1); // only "a"; unchanged rows stay quiet
    EXPECT_EQ(model.get(1).toMap().value(QStringLiteral("value")).toDouble(), 5);

    // The same list again changes nothing; duplicates of a key each keep a row.
    changes.clear();
    model.setValues({row("c", 3), row("a", 5), row("d", 4)});
    EXPECT_EQ(changes.count(), 0);
    model.setValues({row("x", 1), row("x", 2), row("c", 3)});
    EXPECT_EQ(ids(model), (QStringList{"x", "x", "c"}));
    model.setValues({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 0);
}

TEST(KeyedListModel, WithoutAKeyRowsKeepTheirPlace) {
    KeyedListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setValues({1, 2, 3});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    model.setValues({1, 7});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(model.get(1).toInt(), 7);
    model.setValues({1, 7, 8, 9});
    EXPECT_EQ(model.rowCount(), 4);
}
