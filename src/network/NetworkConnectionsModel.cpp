/*
 * Feeds a connection list to QML from a network monitor, a stored filter and a search text. Nearly
 * every input change ends in the one `changed` signal, upon which bindings read the getters again;
 * rows and counts are computed on each read and not cached. The filter lives in the user defaults
 * alone, so a change made elsewhere arrives by the same route as one made here.
 */
#include "network/NetworkConnectionsModel.h"

#include "core/UserDefaults.h"

namespace kestrova::network {

namespace {

core::UserDefaults& store() {
    return core::UserDefaults::standard();
}

} // namespace

NetworkConnectionsModel::NetworkConnectionsModel(QObject* parent) : QObject(parent) {
    connect(&store(), &core::UserDefaults::changed, this, [this](const QString& key) {
        // The store reports every key, so changes to other settings are filtered out. Passing
        // `this` as context ends the connection with the model.
        if (key == QLatin1String(filterKey)) emit changed();
    });
}
void NetworkConnectionsModel::setNetwork(NetworkMonitor* m) {
    if (m == network_) return;
    // Without this the previous monitor would go on triggering refreshes after the switch.
    disconnect(wire_);
    network_ = m;
    if (network_)
        wire_ = connect(network_, &NetworkMonitor::sampleChanged, this, [this] {
            if (shown_) emit changed();
        });
    emit networkChanged();
    emit changed();
}

void NetworkConnectionsModel::setSearch(const QString& s) {
    if (s == search_) return;
    search_ = s;
    emit changed();
}

void NetworkConnectionsModel::setShown(bool on) {
    if (on == shown_) return;
    shown_ = on;
    // Emitted both ways: hiding empties the rows, and showing rebuilds them from the samples that
    // passed unannounced meanwhile.
    emit changed();
}

QString NetworkConnectionsModel::filterRaw() const {
    return store().stringValue(QLatin1String(filterKey)).value_or(QStringLiteral("active"));
}

// The same index addresses the enum, the raw list in setFilterIndex() and filterLabels(), so all
// three must keep one order.
int NetworkConnectionsModel::filterIndex() const {
    return static_cast<int>(view::filterFrom(filterRaw()));
}

void NetworkConnectionsModel::setFilterIndex(int index) {
    static const QStringList raw{QStringLiteral("active"), QStringLiteral("all"), QStringLiteral("listening"),
                                 QStringLiteral("trouble")};
    // An index out of range, such as -1 for no selection, is ignored, and an unchanged choice is
    // not written. No signal is sent here; the store's own signal brings the refresh.
    if (index < 0 || index >= raw.size() || raw[index] == filterRaw()) return;
    store().setValue(QLatin1String(filterKey), raw[index]);
}

QStringList NetworkConnectionsModel::filterLabels() const {
    return {view::filterLabel(view::ConnectionFilter::active), view::filterLabel(view::ConnectionFilter::all),
            view::filterLabel(view::ConnectionFilter::listening),
            view::filterLabel(view::ConnectionFilter::trouble)};
}

QList<NetworkConnection> NetworkConnectionsModel::visible() const {
    if (!network_) return {};
    return view::visibleConnections(network_->connections(), network_->troubledConnections(), filterRaw(),
                                    search_);
}

QVariantList NetworkConnectionsModel::rows() const {
    QVariantList out;
    if (!shown_) return out;
    const auto v = visible();
    out.reserve(v.size());
    for (const auto& c : v)
        out.append(view::connectionRow(c));
    return out;
}

// Not gated by `shown_`: a read while hidden still filters the connections and gives their number,
// though rows() is empty.
int NetworkConnectionsModel::count() const {
    return static_cast<int>(visible().size());
}

} // namespace kestrova::network
