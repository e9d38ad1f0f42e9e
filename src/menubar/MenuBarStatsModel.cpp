/*
 * Gathers what the attached services publish into one list of row maps for QML. A service's change
 * signal leads to rebuild(), which takes a fresh StatRowInputs from inputs(), lets statRows() make
 * the rows, converts them with toVariant() and publishes the list if it differs from the last. The
 * setters swap a service by dropping the old connections before making new ones. The memory
 * cleaner stays outside this path: it feeds no row and has its own signal.
 */
#include "menubar/MenuBarStatsModel.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "cleanup/CacheManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "overview/MemoryCleaner.h"

namespace kestrova::menubar {

MenuBarStatsModel::MenuBarStatsModel(QObject* parent) : QObject(parent) {
    // Only this key matters here because inputs() reads no other setting. Passing this as the
    // context ends the connection when the model is destroyed.
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String("temperatureUnit")) rebuild();
    });
    // With no service attached yet this already gives five rows; AI Spend is left out until there
    // is usage.
    rebuild();
}

// The early return keeps a repeated call from connecting the same signals twice, which would
// rebuild twice for each change. inputsChanged goes out before the rebuild, so its handlers still
// see the old rows; the rebuild then brings in the new service's figures without waiting for its
// next signal.
template <typename Service, typename... Signals>
void MenuBarStatsModel::attach(QPointer<Service>& slot, Service* service, Signals... changes) {
    if (slot == service) return;
    // Cuts every connection from the old service to this object, including the loading signal that
    // setMonitor() adds outside this function.
    if (slot) disconnect(slot, nullptr, this, nullptr);
    slot = service;
    if (service) (connect(service, changes, this, &MenuBarStatsModel::rebuild), ...);
    emit inputsChanged();
    rebuild();
}

void MenuBarStatsModel::setMonitor(core::SystemMonitor* monitor) {
    // attach() makes the same check, but its return doesn't stop this function: without the check
    // here, setting the same monitor again would connect isLoadingChanged a second time.
    if (monitor_ == monitor) return;
    attach(monitor_, monitor, &core::SystemMonitor::snapshotChanged, &core::SystemMonitor::processesChanged,
           &core::SystemMonitor::busiestChanged);
    // Forwarded signal to signal, apart from the attach() list, because the loading flag appears
    // in no row and needs no rebuild.
    if (monitor) connect(monitor, &core::SystemMonitor::isLoadingChanged, this, &MenuBarStatsModel::isLoadingChanged);
    emit isLoadingChanged();
}

void MenuBarStatsModel::setNetwork(network::NetworkMonitor* network) {
    attach(network_, network, &network::NetworkMonitor::sampleChanged);
}

void MenuBarStatsModel::setPackets(network::PacketMonitor* packets) {
    attach(packets_, packets, &network::PacketMonitor::sampleChanged);
}

void MenuBarStatsModel::setCache(cleanup::CacheManager* cache) {
    attach(cache_, cache, &cleanup::CacheManager::itemsChanged);
}

void MenuBarStatsModel::setLedger(aiusage::TokenLedger* ledger) {
    attach(ledger_, ledger, &aiusage::TokenLedger::rollupsChanged);
}

void MenuBarStatsModel::setProviderUsage(aiusage::ProviderUsageMonitor* usage) {
    attach(providerUsage_, usage, &aiusage::ProviderUsageMonitor::snapshotsChanged);
}

// Follows the same steps in the same order as attach().
void MenuBarStatsModel::setSensors(hardware::SensorsMonitor* sensors) {
    if (sensors_ == sensors) return;
    if (sensors_) disconnect(sensors_, nullptr, this, nullptr);
    sensors_ = sensors;
    if (sensors_) {
        connect(sensors_, &hardware::SensorsMonitor::temperaturesChanged, this, &MenuBarStatsModel::rebuild);
        connect(sensors_, &hardware::SensorsMonitor::fansChanged, this, &MenuBarStatsModel::rebuild);
    }
    emit inputsChanged();
    rebuild();
}

bool MenuBarStatsModel::isLoading() const {
    return monitor_ && monitor_->isLoading();
}

// Copies the figures of the services that are present. One that is unset or destroyed leaves its
// fields at their defaults, so statRows() needs no pointer checks.
StatRowInputs MenuBarStatsModel::inputs() const {
    StatRowInputs in;
    if (const core::SystemMonitor* m = monitor_) {
        in.snapshot = m->snapshot();
        in.processes = m->processes();
        in.busiest = m->busiest();
    }
    if (const network::NetworkMonitor* n = network_) {
        in.rateIn = n->totalRateIn();
        in.rateOut = n->totalRateOut();
        in.rateInHistory = n->rateInHistory();
        for (const auto& process : n->processes()) in.networkProcessNames.append(process.name);
    }
    if (const network::PacketMonitor* p = packets_) {
        in.packetsIn = p->totals().packetsInPerSecond;
        in.packetsOut = p->totals().packetsOutPerSecond;
    }
    // An empty item list leaves the field absent rather than 0, so the Disk row keeps its hint to
    // scan.
    if (const cleanup::CacheManager* c = cache_; c && !c->items().isEmpty())
        in.cacheReclaimableBytes = c->totalBytes();
    if (const aiusage::TokenLedger* l = ledger_) {
        in.todayCost = l->todayCost();
        in.weekCost = l->weekCost();
        in.todayTokens = l->todayTokens();
        in.allTimeTurns = l->allTimeTurns();
        in.recentTurns = l->recentTurns();
    }
    if (const aiusage::ProviderUsageMonitor* u = providerUsage_) {
        in.hasProviderSnapshots = !u->snapshots().isEmpty();
        in.providerTotalCost = u->totalCost();
    }
    if (sensors_) {
        in.temperatures = sensors_->temperatures();
        for (const core::FanReading& fan : sensors_->fans()) in.fanRPMs.append(fan.actualRPM);
    }
    // Read anew on each call, so the handler in the constructor has only to trigger a rebuild.
    in.temperatureUnit = core::UserDefaults::standard().stringValue(QStringLiteral("temperatureUnit")).value_or("C");
    return in;
}

// An absent caption or fraction is written as an empty string or 0; hasCaption and hasGauge carry
// the difference, so a gauge at 0 can be told from a row without one.
QVariantMap MenuBarStatsModel::toVariant(const StatRow& row) {
    QVariantList history;
    for (double v : row.history) history.append(v);
    return {{QStringLiteral("icon"), row.icon},
            {QStringLiteral("tint"), QVariant::fromValue(row.tint)},
            {QStringLiteral("title"), row.title},
            {QStringLiteral("value"), row.value},
            {QStringLiteral("detail"), row.detail},
            {QStringLiteral("caption"), row.caption.value_or(QString())},
            {QStringLiteral("hasCaption"), row.caption.has_value()},
            {QStringLiteral("hasGauge"), row.fraction.has_value()},
            {QStringLiteral("fraction"), row.fraction.value_or(0)},
            {QStringLiteral("history"), history},
            {QStringLiteral("section"), row.section}};
}

void MenuBarStatsModel::rebuild() {
    QVariantList next;
    for (const StatRow& row : statRows(inputs())) next.append(toVariant(row));
    // The comparison covers the gauge and history too: CPU moving from 12.31 to 12.34 still reads
    // 12.3%, but its fraction differs and the rows are announced.
    if (next == rows_) return;
    rows_ = next;
    emit rowsChanged();
}

void MenuBarStatsModel::setCleaner(overview::MemoryCleaner* next) {
    if (next == cleaner_) return;
    if (cleaner_) disconnect(cleaner_, nullptr, this, nullptr);
    cleaner_ = next;
    if (cleaner_) connect(cleaner_, &overview::MemoryCleaner::phaseChanged, this, &MenuBarStatsModel::cleanerChanged);
    // No rebuild is needed here, as inputs() doesn't read the cleaner; cleanerChanged refreshes
    // memoryRowText and boosting.
    emit inputsChanged();
    emit cleanerChanged();
}

QString MenuBarStatsModel::memoryRowText() const {
    const QString status = cleaner_ ? cleaner_->statusTextOrEmpty() : QString();
    // With no cleaner set the status is empty too, so the invitation shows.
    return status.isEmpty() ? QStringLiteral("Free Up Memory") : status;
}

bool MenuBarStatsModel::boosting() const { return cleaner_ && cleaner_->isRunning(); }

void MenuBarStatsModel::boost() {
    if (cleaner_ && !cleaner_->isRunning()) cleaner_->boost();
}

QVariantList MenuBarStatsModel::actionRows() {
    // The hints name the keys the dashboard really binds; a row whose command has no key shows none.
    const auto row = [](const char* icon, const char* title, const char* shortcut, const char* command) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromUtf8(icon)},
                           {QStringLiteral("title"), QString::fromUtf8(title)},
                           {QStringLiteral("shortcut"), QString::fromUtf8(shortcut)},
                           {QStringLiteral("command"), QString::fromUtf8(command)}};
    };
    // The shortcuts are display text only and bind nothing here, so a changed key binding has to
    // be changed here as well.
    return {row("square.grid.2x2", "Open Kestrova", "Ctrl+0", "overview"),
            row("point.3.connected.trianglepath.dotted", "Tracer", "", "tracer"),
            row("pip", "Floating Monitor", "Ctrl+Alt+F", "floating"),
            row("bolt", "Startup Items", "", "startup"),
            row("gear", "Settings", "", "settings"),
            row("power", "Quit Kestrova", "Ctrl+Q", "quit")};
}

} // namespace kestrova::menubar
