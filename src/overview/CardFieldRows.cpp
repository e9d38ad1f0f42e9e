/*
 * Holds cards as variant maps and exposes each field name as a role, numbered by its position from
 * Qt::UserRole + 1. setCards() first brings the rows to the new set and order of titles, then
 * compares them field by field.
 */
#include "overview/CardFieldRows.h"

#include "ui/KeyedRows.h"

namespace kestrova::overview {

CardFieldRows::CardFieldRows(QStringList fields, QObject* parent)
    : QAbstractListModel(parent), fields_(std::move(fields)) {}

void CardFieldRows::setCards(const QList<QVariantMap>& next) {
    if (next == cards_) return;
    const QString titleField = QStringLiteral("title");
    ui::KeyedRows::apply(*this, cards_, next, [&](const QVariantMap& card) { return card.value(titleField).toString(); },
                         [](const QVariantMap&, const QVariantMap&) { return true; });
    // From here row i of both lists must be the same card, since they are compared by position.
    for (int i = 0; i < count(); ++i) {
        if (cards_[i] == next[i]) continue;
        QList<int> roles;
        for (int f = 0; f < int(fields_.size()); ++f)
            if (cards_[i].value(fields_[f]) != next[i].value(fields_[f])) roles << Qt::UserRole + 1 + f;
        // Stored before the signal, as a view may call data() while handling it.
        cards_[i] = next[i];
        if (!roles.isEmpty()) emit dataChanged(index(i), index(i), roles);
    }
}

int CardFieldRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant CardFieldRows::data(const QModelIndex& index, int role) const {
    // Reverses the numbering of roleNames(): Qt::UserRole + 3 is field 2, and Qt::DisplayRole
    // turns negative and is refused.
    const int f = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= count() || f < 0 || f >= int(fields_.size())) return {};
    return cards_[index.row()].value(fields_[f]);
}

QHash<int, QByteArray> CardFieldRows::roleNames() const {
    QHash<int, QByteArray> names;
    for (int f = 0; f < int(fields_.size()); ++f) names.insert(Qt::UserRole + 1 + f, fields_[f].toUtf8());
    return names;
}

} // namespace kestrova::overview
