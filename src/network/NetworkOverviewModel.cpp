/*
 * Joins a traffic monitor and a packet monitor into ready-made texts, tiles and chart series for
 * QML. Setting either monitor runs rewire, which ties the monitors' signals to changed; views then
 * call the getters, which read the monitors afresh and keep no copy. Either monitor may be absent,
 * and the getters then fall back to zeros or empty lists.
 */
#include "network/NetworkOverviewModel.h"

#include "core/Formatters.h"

namespace kestrova::network {

NetworkOverviewModel::NetworkOverviewModel(QObject* parent) : QObject(parent) {}
void NetworkOverviewModel::setNetwork(NetworkMonitor* m) {
    if (m == network_) return;
    network_ = m;
    rewire();
}

void NetworkOverviewModel::setPackets(PacketMonitor* m) {
    if (m == packets_) return;
    packets_ = m;
    rewire();
}

// Drops the connections of both monitors and builds them again, whichever was replaced. Without
// the first step a replaced monitor would go on emitting changed here, and the one that stayed
// would be connected twice.
void NetworkOverviewModel::rewire() {
    for (const auto& w : wires_)
        disconnect(w);
    wires_.clear();
    if (network_) {
        wires_ << connect(network_, &NetworkMonitor::sampleChanged, this, &NetworkOverviewModel::changed);
        // sampling depends on the loading state, which also changes when a refresh fails and no
        // sampleChanged follows.
        wires_ << connect(network_, &NetworkMonitor::isLoadingChanged, this, &NetworkOverviewModel::changed);
    }
    if (packets_)
        wires_ << connect(packets_, &PacketMonitor::sampleChanged, this, &NetworkOverviewModel::changed);
    // Comes after the pointers and connections are set, so a handler already reads the new
    // monitors.
    emit monitorsChanged();
    emit changed();
}

QString NetworkOverviewModel::rateInText() const {
    return core::formatByteRate(network_ ? network_->totalRateIn() : 0);
}
QString NetworkOverviewModel::rateOutText() const {
    return core::formatByteRate(network_ ? network_->totalRateOut() : 0);
}
QString NetworkOverviewModel::packetsInText() const {
    return core::formatPacketRate(packets_ ? packets_->totals().packetsInPerSecond : 0);
}
QString NetworkOverviewModel::packetsOutText() const {
    return core::formatPacketRate(packets_ ? packets_->totals().packetsOutPerSecond : 0);
}
bool NetworkOverviewModel::sampling() const {
    return network_ && network_->isLoading();
}

QVariantList NetworkOverviewModel::tiles() const {
    // Each half falls back by itself: with only a packet monitor the socket counts are 0 while the
    // packet figures are real.
    const PacketTotals t = packets_ ? packets_->totals() : PacketTotals::zero;
    return view::overviewTiles(t, network_ ? network_->establishedCount() : 0,
                               network_ ? network_->listeningCount() : 0,
                               network_ ? network_->connections().size() : 0,
                               packets_ ? packets_->packetsInHistory() : QList<double>(),
                               packets_ ? packets_->packetsOutHistory() : QList<double>());
}

QVariantList NetworkOverviewModel::rateInHistory() const {
    return network_ ? view::variants(network_->rateInHistory()) : QVariantList();
}
QVariantList NetworkOverviewModel::rateOutHistory() const {
    return network_ ? view::variants(network_->rateOutHistory()) : QVariantList();
}
QVariantList NetworkOverviewModel::packetsInHistory() const {
    return packets_ ? view::variants(packets_->packetsInHistory()) : QVariantList();
}
QVariantList NetworkOverviewModel::packetsOutHistory() const {
    return packets_ ? view::variants(packets_->packetsOutHistory()) : QVariantList();
}

// The order comes from troubledConnections, highest retransmission share first, before
// view::troubleList and view::troubleRow prepare the rows.
QVariantList NetworkOverviewModel::trouble() const {
    QVariantList out;
    if (!network_) return out;
    for (const auto& c : view::troubleList(network_->troubledConnections()))
        out.append(view::troubleRow(c));
    return out;
}

QString NetworkOverviewModel::footnoteExcluded() const {
    // An absent footnote becomes an empty string, the same result as having no packet monitor.
    return packets_ ? view::footnoteExcluded(packets_->excludedNames()).value_or(QString()) : QString();
}

} // namespace kestrova::network
