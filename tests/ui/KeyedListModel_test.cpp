#include "ui/KeyedListModel.h"

#include "core/Tint.h"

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

// Stamped rows are matched by their stamps: each pass must give the same rows and the same signals as
// the same maps compared field by field, whichever field the model keys on.
TEST(KeyedListModel, StampedRowsBehaveAsPlainOnes) {
    const auto pass = [](std::initializer_list<std::pair<const char*, double>> rows, bool stamp) {
        QVariantList out;
        for (const auto& [id, value] : rows) {
            const QVariantMap m = row(id, value);
            out << (stamp ? KeyedListModel::stamped(m, QStringLiteral("id")) : m);
        }
        return out;
    };
    struct Counts {
        QStringList ids;
        qsizetype inserts, removes, moves, changes;
        bool operator==(const Counts&) const = default;
    };
    const auto run = [&](bool stamp, const QString& key) {
        KeyedListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setKey(key);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QList<Counts> seen;
        for (const QVariantList& next :
             {pass({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, stamp), pass({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, stamp),
              pass({{"a", 1}, {"b", 9}, {"c", 3}, {"d", 4}}, stamp), pass({{"d", 4}, {"a", 1}, {"e", 5}, {"b", 9}}, stamp),
              pass({{"d", 4}, {"a", 1}, {"e", 5}}, stamp), pass({{"x", 1}, {"x", 2}, {"d", 4}}, stamp),
              pass({{"x", 1}, {"x", 3}, {"d", 4}}, stamp)}) {
            model.setValues(next);
            seen << Counts{ids(model), inserts.count(), removes.count(), moves.count(), changes.count()};
            EXPECT_EQ(model.values(), next);
        }
        return seen;
    };
    const QList<Counts> plain = run(false, QStringLiteral("id"));
    EXPECT_EQ(plain[1].changes, plain[0].changes); // the same list again is quiet
    EXPECT_EQ(plain.last().ids, (QStringList{"x", "x", "d"}));
    EXPECT_EQ(run(true, QStringLiteral("id")), plain);
    // Stamped for "id" but keyed on "value": the stamps' keys do not apply, the text keys do.
    EXPECT_EQ(run(true, QStringLiteral("value")).last().ids, run(false, QStringLiteral("value")).last().ids);
}

// A row holding an enumeration (a tint) is still stamped, and rows differing only in it differ.
TEST(KeyedListModel, RowsWithAnEnumerationAreStampedByItsValue) {
    const auto tinted = [](kestrova::core::Tint tint) {
        return KeyedListModel::stamped(QVariantMap{{"id", "a"}, {"tint", QVariant::fromValue(tint)}}, QStringLiteral("id"));
    };
    EXPECT_EQ(tinted(kestrova::core::Tint::red).size(), 3);
    EXPECT_EQ(tinted(kestrova::core::Tint::red), tinted(kestrova::core::Tint::red));
    EXPECT_NE(tinted(kestrova::core::Tint::red), tinted(kestrova::core::Tint::green));
}
