#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// A list of values (maps or gadgets) for a Repeater or ListView that is updated in place: each new list
// is matched to the rows on show by the value's `key` field (by position where no key is given), and
// rows are inserted, removed, moved and changed, never reset. Delegates therefore survive a pass, with
// their scroll position, hover, open menus and running animations; they read the value as `modelData`.
//
// A producer that publishes many rows often stamps each map with `stamped`: a hash of its key and one of
// all its fields, kept under `versionField`. Stamped rows are matched and compared by their stamps
// alone, so a pass over thousands of mostly unchanged rows costs little more than reading them.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit KeyedListModel(QObject* parent = nullptr);

    QVariantList values() const { return values_; }
    void setValues(const QVariantList& values);
    QString key() const { return key_; }
    void setKey(const QString& key);
    int count() const { return int(values_.size()); }
    Q_INVOKABLE QVariant get(int row) const { return values_.value(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The field `key` of a map or a gadget, as text; empty when it has none.
    static QString keyOf(const QVariant& value, const QString& key);

    // The map with hashes of its field `key` and of all its fields stored under `versionField`. A map
    // holding a value whose type cannot be hashed here is returned as it is and compared field by field.
    struct Stamp {
        size_t keyName = 0; // which field `key` hashes
        size_t key = 0;
        size_t fields = 0; // 0: not stamped
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static QVariantMap stamped(QVariantMap row, const QString& key = QStringLiteral("key"));
    static const QString& versionField();

signals:
    void valuesChanged();
    void keyChanged();
    void countChanged();

private:
    void updateByPosition(const QVariantList& next);
    void updateByKey(const QVariantList& next);
    void updateByKeyFrom(const QVariantList& next, QStringList nextKeys, QList<Stamp> nextStamps, int from);
    void emitChanged(int first, int last);

    QVariantList values_;
    // Beside each row: its key (without the suffix that tells duplicates apart) and its stamp.
    QStringList keys_;
    QList<Stamp> stamps_;
    QString key_;
    size_t keyNameHash_ = 0;
};

} // namespace kestrova::ui

Q_DECLARE_TYPEINFO(kestrova::ui::KeyedListModel::Stamp, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(kestrova::ui::KeyedListModel::Stamp)
