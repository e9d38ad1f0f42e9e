/*
 * Turns a packet monitor's interface samples into cards and texts for QML, filtered by a stored
 * show-idle setting. Getters work from the monitor's current samples on each call and keep no
 * copy. New samples, a new monitor and a changed setting all lead to `changed`, which makes
 * bindings read again.
 */
#include "network/NetworkInterfacesModel.h"

#include "core/UserDefaults.h"

namespace kestrova::network {

namespace {

core::UserDefaults& store() {
    return core::UserDefaults::standard();
}

} // namespace

NetworkInterfacesModel::NetworkInterfacesModel(QObject* parent) : QObject(parent) {
    connect(&store(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(showIdleKey)) emit changed();
    });
}
void NetworkInterfacesModel::setPackets(PacketMonitor* m) {
    if (m == packets_) return;
    // Drops the old monitor's connection first, so its samples no longer refresh this model.
    disconnect(wire_);
    packets_ = m;
    if (packets_)
        wire_ = connect(packets_, &PacketMonitor::sampleChanged, this, &NetworkInterfacesModel::changed);
    emit packetsChanged();
    emit changed();
}

bool NetworkInterfacesModel::showIdle() const {
    return store().boolValue(QLatin1String(showIdleKey)).value_or(false);
}
void NetworkInterfacesModel::setShowIdle(bool on) {
    // Writes to the store without emitting; the listener set up in the constructor announces the
    // change.
    if (on != showIdle()) store().setValue(QLatin1String(showIdleKey), on);
}

// Empty without a monitor, including after the monitor was destroyed, since the guarded pointer
// then reads null.
QList<NetworkInterfaceSample> NetworkInterfacesModel::all() const {
    return packets_ ? packets_->interfaces() : QList<NetworkInterfaceSample>();
}

QVariantList NetworkInterfacesModel::cards() const {
    QVariantList out;
    for (const auto& s : view::visibleInterfaces(all(), showIdle()))
        out.append(view::interfaceCard(s));
    return out;
}

// True without a monitor as well as before one has delivered interfaces. It looks at the
// unfiltered list, so hiding every idle interface does not count as reading.
bool NetworkInterfacesModel::reading() const {
    return all().isEmpty();
}

bool NetworkInterfacesModel::idleSwitchShown() const {
    // One copy of the list serves both sizes, so total and visible describe the same sample.
    const auto a = all();
    return view::showsIdleSwitch(a.size(), view::visibleInterfaces(a, showIdle()).size(), showIdle());
}

QString NetworkInterfacesModel::idleSwitchText() const {
    const auto a = all();
    // The difference is the number of hidden interfaces: 8 in all with 5 visible passes 3.
    return view::idleSwitchText(a.size() - view::visibleInterfaces(a, showIdle()).size(), showIdle());
}

QString NetworkInterfacesModel::footnoteExcluded() const {
    return packets_ ? view::footnoteExcluded(packets_->excludedNames()).value_or(QString()) : QString();
}

} // namespace kestrova::network
