/*
 * Compares each assigned list with the rows held and emits the row signals that turn one into the
 * other. setValues matches by position when no key is set; otherwise updateByKey walks the part
 * where both lists agree on keys and leaves the rest to updateByKeyFrom. The values, keys and
 * stamps are parallel lists, so an insert, removal or move must touch all three between its begin
 * and end calls. Stamps replace field by field comparison with a comparison of hashes.
 */
#include "ui/KeyedListModel.h"

#include <QHash>
#include <QMetaProperty>

namespace kestrova::ui {

namespace {
constexpr int kValueRole = Qt::UserRole + 1;

const QList<int>& valueRoles() {
    static const QList<int> roles{kValueRole};
    return roles;
}

using Stamp = KeyedListModel::Stamp;

const QString versionName = QStringLiteral("#version");

// QVariant::metaType is a call into the library; the type is at hand inline.
template <typename T>
bool holds(const QVariant& value) {
    return value.data_ptr().type() == QMetaType::fromType<T>();
}

// The stamp of a row; none (fields 0) when it has none. The stamp's name sorts before any letter, so in
// a stamped map it is the first entry and no search is needed.
Stamp stampOf(const QVariant& value) {
    if (!holds<QVariantMap>(value)) return {};
    const auto& map = *static_cast<const QVariantMap*>(value.constData());
    auto it = map.constBegin();
    if (it == map.constEnd()) return {};
    // A key sharing versionName's buffer is recognised by its pointer, without comparing text. A
    // map whose first field is another one, such as an unstamped map, falls through to the lookup.
    if (it.key().constData() != versionName.constData() && it.key() != versionName) {
        it = map.constFind(versionName);
        if (it == map.constEnd()) return {};
    }
    // A field of this name holding some other type counts as no stamp.
    if (!holds<Stamp>(it.value())) return {};
    return *static_cast<const Stamp*>(it.value().constData());
}

bool sameRow(const QVariant& a, Stamp aStamp, const QVariant& b, Stamp bStamp) {
    // With both rows stamped the hashes alone decide, and the fields are not read. If either lacks
    // a stamp, the values themselves are compared.
    if (aStamp.fields != 0 && bStamp.fields != 0) return aStamp.fields == bStamp.fields;
    // Two maps sharing one buffer are equal, which saves walking their fields.
    if (holds<QVariantMap>(a) && holds<QVariantMap>(b) &&
        static_cast<const QVariantMap*>(a.constData())->isSharedWith(*static_cast<const QVariantMap*>(b.constData())))
        return true;
    return a == b;
}

size_t mix(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }

// A key seen twice gets a counted suffix, so duplicates still match one row each.
QStringList withDuplicatesCounted(const QStringList& raw) {
    QStringList keys;
    keys.reserve(raw.size());
    QHash<QString, int> seen;
    for (const QString& k : raw) {
        // The first lookup creates a count of 0, so `a, b, a, a` becomes `a`, `b`, `a` with suffix
        // 1 and `a` with suffix 2.
        const int n = seen[k]++;
        keys << (n == 0 ? k : k + QLatin1Char('\x1f') + QString::number(n));
    }
    return keys;
}
} // namespace

KeyedListModel::KeyedListModel(QObject* parent) : QAbstractListModel(parent) {}

int KeyedListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(values_.size()); }

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
    // Rejects an index from another model, with a parent or past the end, which at() below relies
    // on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role == kValueRole) return values_.at(index.row());
    return {};
}

QHash<int, QByteArray> KeyedListModel::roleNames() const { return {{kValueRole, QByteArrayLiteral("modelData")}}; }

const QString& KeyedListModel::versionField() { return versionName; }

QVariantMap KeyedListModel::stamped(QVariantMap row, const QString& key) {
    // An old stamp must not enter the new hash; without it, stamping a row twice gives the same
    // result. It also means a row that cannot be hashed leaves here unstamped.
    row.remove(versionName);
    size_t h = 0;
    // The map iterates in key order, so equal contents are mixed in the same order although mix
    // depends on it.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const QVariant& v = it.value();
        size_t vh = 0;
        switch (v.typeId()) {
        case QMetaType::QString: vh = qHash(*static_cast<const QString*>(v.constData())); break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong: vh = qHash(v.toLongLong()); break;
        case QMetaType::ULongLong: vh = qHash(v.toULongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: vh = qHash(v.toDouble()); break;
        case QMetaType::UnknownType:
        case QMetaType::Nullptr: break;
        default:
            // An enumeration (a tint, a state) hashes as its number.
            if (!(v.metaType().flags() & QMetaType::IsEnumeration)) return row; // compared field by field
            vh = qHash(v.toLongLong());
            break;
        }
        // Name, type and value all count: an int 1 turning into a bool true changes the hash,
        // though both values hash as the number 1.
        h = mix(mix(mix(h, qHash(it.key())), size_t(v.typeId())), vh);
    }
    Stamp stamp;
    // Records which field the key hash was taken from, so a model keyed by another field ignores
    // that hash and reads the key as text.
    stamp.keyName = qHash(key);
    stamp.key = qHash(row.value(key).toString());
    // Zero means unstamped, so a hash that comes out as 0, as for an empty map, is stored as 1.
    stamp.fields = h == 0 ? 1 : h;
    row.insert(versionName, QVariant::fromValue(stamp));
    return row;
}

QString KeyedListModel::keyOf(const QVariant& value, const QString& key) {
    if (key.isEmpty()) return {};
    if (value.typeId() == QMetaType::QVariantMap)
        return static_cast<const QVariantMap*>(value.constData())->value(key).toString();
    // The flag matters: readOnGadget needs the address of the gadget itself, which constData gives
    // only when the variant holds the gadget by value.
    if (const QMetaObject* meta = value.metaType().metaObject(); meta && (value.metaType().flags() & QMetaType::IsGadget)) {
        const int index = meta->indexOfProperty(key.toUtf8().constData());
        if (index >= 0) return meta->property(index).readOnGadget(value.constData()).toString();
    }
    return {};
}

void KeyedListModel::setKey(const QString& key) {
    if (key == key_) return;
    key_ = key;
    keyNameHash_ = qHash(key_);
    // Held rows are keyed again so the next list can match them; rows added by position carry
    // empty keys until then. Stamps can stay, as each names its own key field.
    for (qsizetype i = 0; i < values_.size(); ++i) keys_[i] = keyOf(values_[i], key_);
    emit keyChanged();
}

void KeyedListModel::setValues(const QVariantList& next) {
    const int before = count();
    if (key_.isEmpty()) updateByPosition(next);
    else updateByKey(next);
    // Emitted for every assignment, even of an equal list, while countChanged needs a different
    // length.
    emit valuesChanged();
    if (count() != before) emit countChanged();
}

// The rows are known to exist: the indexes are made directly, without the checks `index` repeats.
void KeyedListModel::emitChanged(int first, int last) {
    emit dataChanged(createIndex(first, 0), createIndex(last, 0), valueRoles());
}

void KeyedListModel::updateByPosition(const QVariantList& next) {
    const int shared = int(std::min(values_.size(), next.size()));
    for (int i = 0; i < shared; ++i) {
        const Stamp stamp = stampOf(next[i]);
        if (sameRow(values_[i], stamps_[i], next[i], stamp)) continue;
        values_[i] = next[i];
        stamps_[i] = stamp;
        emitChanged(i, i);
    }
    if (next.size() > values_.size()) {
        // The last row is inclusive: going from 3 rows to 5 announces 3 to 4.
        beginInsertRows({}, int(values_.size()), int(next.size()) - 1);
        for (qsizetype i = values_.size(); i < next.size(); ++i) {
            values_.append(next[i]);
            // Keys are unused by position, but the list must stay as long as the values.
            keys_.append(QString());
            stamps_.append(stampOf(next[i]));
        }
        endInsertRows();
    } else if (next.size() < values_.size()) {
        beginRemoveRows({}, int(next.size()), int(values_.size()) - 1);
        values_.resize(next.size());
        keys_.resize(next.size());
        stamps_.resize(next.size());
        endRemoveRows();
    }
}

void KeyedListModel::updateByKey(const QVariantList& next) {
    // Between two samples most rows keep their place and many their fields: walk both lists together,
    // matching by stamp where both rows have one and by key text otherwise, until the first row whose key
    // differs. Changed neighbours are reported as one range.
    const auto keyed = [this](Stamp s) { return s.fields != 0 && s.keyName == keyNameHash_; };
    const int shared = int(std::min(values_.size(), next.size()));
    int i = 0;
    int run = -1;
    for (; i < shared; ++i) {
        const QVariant& row = next[i];
        const Stamp stamp = stampOf(row);
        // Read through as_const, since the plain operator would detach and copy a list that is
        // shared.
        const Stamp held = std::as_const(stamps_)[i];
        // Key hashes count only if both stamps were made for this model's key field.
        const bool sameKey =
            keyed(stamp) && keyed(held) ? stamp.key == held.key : keyOf(row, key_) == std::as_const(keys_)[i];
        if (!sameKey) break;
        if (!sameRow(std::as_const(values_)[i], held, row, stamp)) {
            // keys_ needs no update, because the keys were just found equal.
            values_[i] = row;
            stamps_[i] = stamp;
            if (run < 0) run = i;
            continue;
        }
        // An unchanged row closes the run: with 2, 3 and 4 changed and 5 the same, one signal
        // covers 2 to 4.
        if (run >= 0) emitChanged(run, i - 1);
        run = -1;
    }
    // Closes a run still open when the walk ended or broke off; i is one past its last row.
    if (run >= 0) emitChanged(run, i - 1);
    if (i == shared && values_.size() == next.size()) return;

    QStringList nextKeys = keys_.mid(0, i);
    QList<Stamp> nextStamps = stamps_.mid(0, i);
    nextKeys.reserve(next.size());
    nextStamps.reserve(next.size());
    for (qsizetype j = i; j < next.size(); ++j) {
        nextKeys << keyOf(next[j], key_);
        nextStamps << stampOf(next[j]);
    }
    updateByKeyFrom(next, std::move(nextKeys), std::move(nextStamps), i);
}

void KeyedListModel::updateByKeyFrom(const QVariantList& next, QStringList nextRaw, QList<Stamp> nextStamps,
                                     int from) {
    // The new list cannot be empty here, since two empty lists already returned in updateByKey, so
    // the last row is at least 0.
    if (values_.isEmpty()) {
        beginInsertRows({}, 0, int(next.size()) - 1);
        values_ = next;
        keys_ = std::move(nextRaw);
        stamps_ = std::move(nextStamps);
        endInsertRows();
        return;
    }
    // Duplicates are counted over the whole lists, matched front included, so a second `a` gets
    // the same suffix on both sides. keys_ keeps the plain text, and the local copy follows each
    // step below.
    const QStringList nextKeys = withDuplicatesCounted(nextRaw);
    QStringList keys = withDuplicatesCounted(keys_);
    const QSet<QString> wanted(nextKeys.cbegin(), nextKeys.cend());

    // Rows that left, from the bottom up so the indexes ahead stay valid.
    for (int i = int(keys.size()) - 1; i >= from; --i) {
        if (wanted.contains(keys[i])) continue;
        beginRemoveRows({}, i, i);
        keys.removeAt(i);
        keys_.removeAt(i);
        stamps_.removeAt(i);
        values_.removeAt(i);
        endRemoveRows();
    }
    // Then each place in turn: the row that belongs there moves up to it, or a new row is inserted.
    for (int i = from; i < nextKeys.size(); ++i) {
        // Places before i are settled, so the search starts there. Held `a, b, c` against `c, a,
        // d`: b has been removed, c moves from 1 to 0, a is in place and d is inserted at 2.
        const int at = int(keys.indexOf(nextKeys[i], i));
        if (at < 0) {
            beginInsertRows({}, i, i);
            keys.insert(i, nextKeys[i]);
            keys_.insert(i, nextRaw[i]);
            stamps_.insert(i, nextStamps[i]);
            values_.insert(i, next[i]);
            endInsertRows();
            continue;
        }
        if (at != i) {
            // A move always goes up (at > i), so the destination passed to Qt equals the final
            // index; moving down, it would be one more.
            beginMoveRows({}, at, at, {}, i);
            keys.move(at, i);
            keys_.move(at, i);
            stamps_.move(at, i);
            values_.move(at, i);
            endMoveRows();
        }
        if (!sameRow(values_[i], stamps_[i], next[i], nextStamps[i])) {
            values_[i] = next[i];
            stamps_[i] = nextStamps[i];
            emitChanged(i, i);
        }
    }
}

} // namespace kestrova::ui
