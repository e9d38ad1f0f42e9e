#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// A list of values (maps or gadgets) for a Repeater or ListView that is updated in place: each new list
// is matched to the rows on show by the value's `key` field (by position where no key is given), and
// rows are inserted, removed, moved and changed, never reset. Delegates therefore survive a pass, with
// their scroll position, hover, open menus and running animations; they read the value as `modelData`.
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

signals:
    void valuesChanged();
    void keyChanged();
    void countChanged();

private:
    void updateByPosition(const QVariantList& next);
    void updateByKey(const QVariantList& next);
    QStringList keysOf(const QVariantList& list) const;

    QVariantList values_;
    QString key_;
};

} // namespace kestrova::ui
