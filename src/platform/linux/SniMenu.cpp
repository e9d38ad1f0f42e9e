/*
 * Serves a fixed, one-level menu over D-Bus and turns clicks on it into calls of a callback. The
 * stream operators define how layout entries and property sets travel, and the constructor
 * registers those types so that the slots can use them. Layout and property requests all draw on
 * one lookup by id, so their answers agree.
 */
#include "platform/linux/SniMenu.h"

#include <QDBusMetaType>

namespace kestrova::platform {

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // Children travel as variants because a D-Bus signature can't describe a type that contains
    // itself. Naming the element type lets even an empty array carry its signature.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // Drops children left from an earlier use of `item`, which would otherwise stay ahead of the
    // new ones.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayoutItem entry;
        // A structure inside a variant arrives still packed as a QDBusArgument, so it is unpacked
        // here by this same operator, one level per call.
        child.variant().value<QDBusArgument>() >> entry;
        item.children.append(entry);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

SniMenuAdaptor::SniMenuAdaptor(QObject* parent, QStringList labels)
    : QDBusAbstractAdaptor(parent), labels_(std::move(labels)) {
    // QtDBus can't marshal a custom type until it is registered, so this has to precede any call
    // from the bus.
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
}

// Id 0 is the root; the entries are 1…n in order.
QVariantMap SniMenuAdaptor::propertiesOf(int id) const {
    if (id == 0) return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    // With four labels, ids 1 to 4 are valid and id 2 reads labels_.at(1). Other ids get an empty
    // map.
    if (id < 1 || id > labels_.size()) return {};
    return {{QStringLiteral("label"), labels_.at(id - 1)}, {QStringLiteral("enabled"), true},
            {QStringLiteral("visible"), true}};
}

uint SniMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList&, DBusMenuLayoutItem& layout) {
    layout = DBusMenuLayoutItem{parentId, propertiesOf(parentId), {}};
    // Entries have no children, so any nonzero depth, including -1 for "all levels", gives the
    // same full list; 0 gives the root alone. The returned revision stays 1 because the labels
    // don't change after construction.
    if (parentId == 0 && recursionDepth != 0)
        for (int id = 1; id <= labels_.size(); ++id) layout.children.append({id, propertiesOf(id), {}});
    return 1;
}

QList<DBusMenuItemProperties> SniMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList&) {
    QList<DBusMenuItemProperties> out;
    for (int id : ids) out.append({id, propertiesOf(id)});
    return out;
}

QDBusVariant SniMenuAdaptor::GetProperty(int id, const QString& name) {
    return QDBusVariant(propertiesOf(id).value(name));
}

void SniMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    // Hosts also report events such as hovering. The root's id is refused too, since it would
    // become index -1.
    if (eventId != QLatin1String("clicked") || id < 1 || id > labels_.size()) return;
    if (onClicked) onClicked(id - 1);
}

// False tells the host that its copy of the layout needs no refresh.
bool SniMenuAdaptor::AboutToShow(int) { return false; }

} // namespace kestrova::platform
