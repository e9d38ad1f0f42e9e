/*
 * Filters a monitor's process list by an idle rule and a search text and turns it into display
 * rows. The idle rule lives in the stored defaults, the search only in the model, and a change to
 * either or a new sample leads to changed. rows and count then both start from visible, so they
 * agree.
 */
#include "network/NetworkProcessesModel.h"

#include "core/ProcessAppIdentity.h"
#include "core/UserDefaults.h"

namespace kestrova::network {

namespace {

core::UserDefaults& store() {
    return core::UserDefaults::standard();
}

} // namespace

NetworkProcessesModel::NetworkProcessesModel(QObject* parent) : QObject(parent) {
    connect(&store(), &core::UserDefaults::changed, this, [this](const QString& key) {
        // Other keys of the shared store are ignored. This is also how setHideIdle reaches the
        // views, as it emits nothing itself.
        if (key == QLatin1String(hideIdleKey)) emit changed();
    });
}
void NetworkProcessesModel::setNetwork(NetworkMonitor* m) {
    if (m == network_) return;
    disconnect(wire_);
    network_ = m;
    if (network_)
        wire_ = connect(network_, &NetworkMonitor::sampleChanged, this, &NetworkProcessesModel::changed);
    emit networkChanged();
    emit changed();
}

void NetworkProcessesModel::setSearch(const QString& s) {
    if (s == search_) return;
    search_ = s;
    emit changed();
}

bool NetworkProcessesModel::hideIdle() const {
    // With nothing stored, idle processes are hidden.
    return store().boolValue(QLatin1String(hideIdleKey)).value_or(true);
}
void NetworkProcessesModel::setHideIdle(bool on) {
    if (on != hideIdle()) store().setValue(QLatin1String(hideIdleKey), on);
}

QList<core::NetworkProcess> NetworkProcessesModel::visible() const {
    return network_ ? view::visibleProcesses(network_->processes(), hideIdle(), search_)
                    : QList<core::NetworkProcess>();
}

QUrl NetworkProcessesModel::iconOf(const core::NetworkProcess& p) const {
    // Lines without a process, such as those per user, get no icon and no cache entry.
    if (!p.pid || *p.pid <= 0) return {};
    if (const auto it = icons_.constFind(p.id); it != icons_.constEnd()) return *it;
    // The cache is emptied as a whole, not trimmed: it can reach 4097 entries, and the next new id
    // then clears it and starts again at 1.
    if (icons_.size() > 4096) icons_.clear();
    const QUrl url = core::processAppIdentity(static_cast<qint32>(*p.pid), p.name).second.value_or(QUrl());
    // An empty result is stored too, so a process without an icon is not looked up again.
    icons_.insert(p.id, url);
    return url;
}

QVariantList NetworkProcessesModel::rows() const {
    const auto v = visible();
    // The peak is taken over the visible rows, so it moves with the filter.
    const double top = view::peak(v);
    QVariantList out;
    out.reserve(v.size());
    for (const auto& p : v)
        out.append(view::processRow(p, top, iconOf(p)));
    return out;
}

int NetworkProcessesModel::count() const {
    return static_cast<int>(visible().size());
}

} // namespace kestrova::network
