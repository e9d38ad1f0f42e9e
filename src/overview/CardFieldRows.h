#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {
struct KeyedRows;
}

namespace kestrova::overview {

// Cards of the overview (resource tiles, history cards) as rows whose fields are roles, updated in place
// by their title: a pass reports of a kept card only the fields that read differently, so a card's
// delegate re-reads the value that moved and leaves its other bindings alone. A field missing from a
// card's map reads as undefined.
class CardFieldRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the overview model makes these")
public:
    CardFieldRows(QStringList fields, QObject* parent = nullptr);

    void setCards(const QList<QVariantMap>& cards);
    const QList<QVariantMap>& cards() const { return cards_; }
    int count() const { return int(cards_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend struct ui::KeyedRows;
    QStringList fields_;
    QList<QVariantMap> cards_;
};

} // namespace kestrova::overview
