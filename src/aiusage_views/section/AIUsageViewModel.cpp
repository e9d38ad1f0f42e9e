/*
 * Feeds the AI usage section by turning the current state of its services into QML-ready values.
 * Each service setter swaps the signal connections, stores the pointer and announces the change;
 * later service signals are forwarded as one of three group signals. Those signals carry no data:
 * QML answers them by calling the getters, which read the service again and leave the formatting
 * of rows and tiles to AIUsageView. Every getter copes with a service that is not set, so the
 * services may arrive in any order or go away.
 */
#include "aiusage_views/section/AIUsageViewModel.h"

#include "aiusage_views/section/AIUsageView.h"
#include "core/Formatters.h"

namespace kestrova::aiusage_views {

AIUsageViewModel::AIUsageViewModel(QObject* parent) : QObject(parent) {}

// Disconnects by stored handle, so just the connections recorded in the list go and others between
// the same two objects survive. Clearing the list afterwards lets the caller refill it for the
// next service.
void AIUsageViewModel::drop(QList<QMetaObject::Connection>& links) {
    for (const auto& link : links) QObject::disconnect(link);
    links.clear();
}

void AIUsageViewModel::setLedger(aiusage::TokenLedger* ledger) {
    // Setting the same ledger again must not connect twice, or each ledger signal would be
    // forwarded twice.
    if (ledger_ == ledger) return;
    drop(ledgerLinks_);
    ledger_ = ledger;
    if (ledger) {
        using L = aiusage::TokenLedger;
        // destroyed is linked as well because Qt clears QPointers before emitting it: bindings
        // that re-read at that moment find ledger_ null and fall back to empty values instead of
        // keeping old figures.
        ledgerLinks_ = {connect(ledger, &L::rollupsChanged, this, &AIUsageViewModel::ledgerChanged),
                        connect(ledger, &L::scanChanged, this, &AIUsageViewModel::ledgerChanged),
                        connect(ledger, &QObject::destroyed, this, &AIUsageViewModel::ledgerChanged)};
    }
    // Emitted after ledger_ is updated, since bindings may call the getters straight from the
    // signal. Both are needed: one covers the service property, the other the values derived from
    // it. A null ledger is announced too, which empties the display.
    emit servicesChanged();
    emit ledgerChanged();
}

void AIUsageViewModel::setFlow(aiusage::APIFlowMonitor* flow) {
    if (flow_ == flow) return;
    drop(flowLinks_);
    flow_ = flow;
    if (flow) {
        using F = aiusage::APIFlowMonitor;
        // The loop works because these signals share one pointer-to-member type. destroyed takes
        // an argument and so is connected on its own.
        for (auto signal : {&F::connectionsChanged, &F::localServersChanged, &F::isRefreshingChanged,
                            &F::lastErrorChanged, &F::showUnrecognisedChanged})
            flowLinks_.append(connect(flow, signal, this, &AIUsageViewModel::flowChanged));
        flowLinks_.append(connect(flow, &QObject::destroyed, this, &AIUsageViewModel::flowChanged));
    }
    emit servicesChanged();
    emit flowChanged();
}

void AIUsageViewModel::setProviderUsage(aiusage::ProviderUsageMonitor* monitor) {
    if (providerUsage_ == monitor) return;
    drop(providerLinks_);
    providerUsage_ = monitor;
    if (monitor) {
        using P = aiusage::ProviderUsageMonitor;
        for (auto signal : {&P::snapshotsChanged, &P::isRefreshingChanged, &P::errorsChanged, &P::lastRefreshChanged})
            providerLinks_.append(connect(monitor, signal, this, &AIUsageViewModel::providersChanged));
        providerLinks_.append(connect(monitor, &QObject::destroyed, this, &AIUsageViewModel::providersChanged));
    }
    // servicesChanged refreshes the monitor property; providersChanged refreshes the blocks,
    // errors and refreshing flag that depend on it.
    emit servicesChanged();
    emit providersChanged();
}

// Shares providersChanged with setProviderUsage, because accountErrors() combines both services.
// The links are kept in separate lists so that replacing one service leaves the other's
// connections alone.
void AIUsageViewModel::setSources(aiusage::UsageSourceStore* store) {
    if (sources_ == store) return;
    drop(sourceLinks_);
    sources_ = store;
    if (store) {
        sourceLinks_ = {connect(store, &aiusage::UsageSourceStore::providersChanged, this,
                                &AIUsageViewModel::providersChanged),
                        connect(store, &QObject::destroyed, this, &AIUsageViewModel::providersChanged)};
    }
    emit servicesChanged();
    emit providersChanged();
}

// Without a ledger a default-constructed rollup is returned, so tiles() and rollupCards() still go
// through AIUsageView.
aiusage::LedgerRollups AIUsageViewModel::rollups() const {
    return ledger_ ? ledger_->rollups() : aiusage::LedgerRollups{};
}

QVariantList AIUsageViewModel::tiles() const { return AIUsageView::summaryTiles(rollups()); }

QVariantList AIUsageViewModel::dailyBars() const {
    return ledger_ ? AIUsageView::dailyBars(ledger_->rollups().byDay) : QVariantList{};
}

QVariantList AIUsageViewModel::costMarks() const {
    // Daily costs of 1.5, 4 and 2 give 4. With no ledger or no days the value stays 0, and the
    // marks are still requested for 0.
    double largest = 0;
    if (ledger_)
        for (const auto& day : ledger_->rollups().byDay) largest = std::max(largest, day.cost);
    return AIUsageView::costMarks(largest);
}

QVariantList AIUsageViewModel::rollupCards() const { return AIUsageView::rollupCards(rollups()); }

bool AIUsageViewModel::isScanning() const { return ledger_ && ledger_->isScanning(); }

QString AIUsageViewModel::lastScanText() const {
    // Empty both without a ledger and before a first scan time exists, so the prefix is not shown
    // without a time after it.
    if (!ledger_ || !ledger_->lastScan()) return {};
    return QStringLiteral("Last scan ") + core::formatRelativeTime(ledger_->lastScan());
}

QString AIUsageViewModel::ledgerError() const {
    return ledger_ ? ledger_->lastError().value_or(QString()) : QString();
}

// Asks the source store, not the monitor, so configured providers count even before a snapshot
// exists.
bool AIUsageViewModel::hasProviders() const { return sources_ && !sources_->providers().isEmpty(); }

bool AIUsageViewModel::providerRefreshing() const { return providerUsage_ && providerUsage_->isRefreshing(); }

QVariantList AIUsageViewModel::providerBlocks() const {
    QVariantList blocks;
    if (providerUsage_)
        for (const auto& snapshot : providerUsage_->snapshots()) blocks.append(AIUsageView::providerBlock(snapshot));
    return blocks;
}

QStringList AIUsageViewModel::accountErrors() const {
    // Needs the account list and the errors together; with either service absent the result is
    // empty.
    if (!sources_ || !providerUsage_) return {};
    return AIUsageView::accountErrors(sources_->providers(), providerUsage_->errors());
}

bool AIUsageViewModel::showUnrecognised() const { return flow_ && flow_->showUnrecognised(); }

// Emits nothing itself. The monitor's showUnrecognisedChanged comes back through flowLinks_ as
// flowChanged, and QML then re-reads the flag.
void AIUsageViewModel::setShowUnrecognised(bool on) {
    // Only the flag: the list follows from the watcher's next refresh.
    if (flow_) flow_->setShowUnrecognised(on);
}

bool AIUsageViewModel::flowRefreshing() const { return flow_ && flow_->isRefreshing(); }

QString AIUsageViewModel::flowError() const { return flow_ ? flow_->lastErrorText() : QString(); }

QVariantList AIUsageViewModel::connections() const {
    QVariantList rows;
    if (flow_)
        for (const auto& c : flow_->connections()) rows.append(AIUsageView::connectionRow(c));
    return rows;
}

QVariantList AIUsageViewModel::localServers() const {
    QVariantList rows;
    if (flow_)
        for (const auto& s : flow_->localServers()) rows.append(AIUsageView::localServerRow(s));
    return rows;
}

QString AIUsageViewModel::provenanceText() const { return AIUsageView::provenanceText(); }

QString AIUsageViewModel::rateTooltip() const { return AIUsageView::rateTooltip(); }

void AIUsageViewModel::rescan() {
    // The guard makes repeated calls harmless while a scan is in progress: they are dropped, not
    // queued.
    if (ledger_ && !ledger_->isScanning()) ledger_->rescanAll();
}

} // namespace kestrova::aiusage_views
