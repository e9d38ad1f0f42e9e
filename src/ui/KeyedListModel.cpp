#include "ui/KeyedListModel.h"

#include <QHash>
#include <QMetaProperty>

namespace kestrova::ui {

namespace {
constexpr int kValueRole = Qt::UserRole + 1;
}

KeyedListModel::KeyedListModel(QObject* parent) : QAbstractListModel(parent) {}

int KeyedListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(values_.size()); }

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role == kValueRole) return values_.at(index.row());
    return {};
}

QHash<int, QByteArray> KeyedListModel::roleNames() const { return {{kValueRole, QByteArrayLiteral("modelData")}}; }

QString KeyedListModel::keyOf(const QVariant& value, const QString& key) {
    if (key.isEmpty()) return {};
    if (value.typeId() == QMetaType::QVariantMap) return value.toMap().value(key).toString();
    if (const QMetaObject* meta = value.metaType().metaObject(); meta && (value.metaType().flags() & QMetaType::IsGadget)) {
        const int index = meta->indexOfProperty(key.toUtf8().constData());
        if (index >= 0) return meta->property(index).readOnGadget(value.constData()).toString();
    }
    return {};
}

QStringList KeyedListModel::keysOf(const QVariantList& list) const {
    // A key seen twice gets a counted suffix, so duplicates still match one row each.
    QStringList keys;
    keys.reserve(list.size());
    QHash<QString, int> seen;
    for (const QVariant& value : list) {
        const QString k = keyOf(value, key_);
        const int n = seen[k]++;
        keys << (n == 0 ? k : k + QLatin1Char('\x1f') + QString::number(n));
    }
    return keys;
}

void KeyedListModel::setKey(const QString& key) {
    if (key == key_) return;
    key_ = key;
    emit keyChanged();
}

void KeyedListModel::setValues(const QVariantList& next) {
    const int before = count();
    if (key_.isEmpty()) updateByPosition(next);
    else updateByKey(next);
    emit valuesChanged();
    if (count() != before) emit countChanged();
}

void KeyedListModel::updateByPosition(const QVariantList& next) {
    const int shared = int(std::min(values_.size(), next.size()));
    for (int i = 0; i < shared; ++i) {
        if (values_[i] == next[i]) continue;
        values_[i] = next[i];
        emit dataChanged(index(i), index(i), {kValueRole});
    }
    if (next.size() > values_.size()) {
        beginInsertRows({}, int(values_.size()), int(next.size()) - 1);
        for (qsizetype i = values_.size(); i < next.size(); ++i) values_.append(next[i]);
        endInsertRows();
    } else if (next.size() < values_.size()) {
        beginRemoveRows({}, int(next.size()), int(values_.size()) - 1);
        values_.resize(next.size());
        endRemoveRows();
    }
}

void KeyedListModel::updateByKey(const QVariantList& next) {
    const QStringList nextKeys = keysOf(next);
    QStringList keys = keysOf(values_);
    const QSet<QString> wanted(nextKeys.cbegin(), nextKeys.cend());

    // Rows that left, from the bottom up so the indexes ahead stay valid.
    for (int i = int(keys.size()) - 1; i >= 0; --i) {
        if (wanted.contains(keys[i])) continue;
        beginRemoveRows({}, i, i);
        keys.removeAt(i);
        values_.removeAt(i);
        endRemoveRows();
    }
    // Then each place in turn: the row that belongs there moves up to it, or a new row is inserted.
    for (int i = 0; i < nextKeys.size(); ++i) {
        const int at = int(keys.indexOf(nextKeys[i], i));
        if (at < 0) {
            beginInsertRows({}, i, i);
            keys.insert(i, nextKeys[i]);
            values_.insert(i, next[i]);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            keys.move(at, i);
            values_.move(at, i);
            endMoveRows();
        }
        if (!(values_[i] == next[i])) {
            values_[i] = next[i];
            emit dataChanged(index(i), index(i), {kValueRole});
        }
    }
}

} // namespace kestrova::ui
