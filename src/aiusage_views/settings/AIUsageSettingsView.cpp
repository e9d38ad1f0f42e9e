/*
 * Connects the settings page to its services and schedules the work that follows a change. Signals
 * from the store, ledger and monitor are merged into one changed signal, which the page and its
 * group models listen to. The group models call the reload and refresh methods here, and these
 * post to the main event loop. The reload and usage refresh go through process-wide hooks, while
 * the provider refresh goes directly to the monitor.
 */
#include "aiusage_views/settings/AIUsageSettingsView.h"

#include <QCoreApplication>
#include <QTimer>

namespace kestrova::aiusage_views {

namespace {

// A function-local static is built on first use, so the hooks can be set before any view exists
// and are shared by all views.
AIUsageSettingsView::ContainerHooks& hooks() {
    static AIUsageSettingsView::ContainerHooks shared;
    return shared;
}

// A task of its own on the main thread, not awaited: the control's action returns at once.
void startTask(std::function<void()> task) {
    // A zero timer fires from the event loop, after the current call has returned. The application
    // object as context puts the task on its thread and lets it run even if the view that posted
    // it is gone by then.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(task));
}

} // namespace

void AIUsageSettingsView::setContainerHooks(ContainerHooks next) {
    hooks() = std::move(next);
}

// The group models receive a reference to this object and may connect to its signals during
// construction; the QObject base is already built at that point.
AIUsageSettingsView::AIUsageSettingsView(QObject* parent)
    : QObject(parent), folders_(new TranscriptFoldersModel(*this)), budget_(new SpendBudgetModel(*this)),
      rates_(new ModelRatesModel(*this)), providers_(new ProviderAccountsModel(*this)) {}

AIUsageSettingsView::~AIUsageSettingsView() = default;

void AIUsageSettingsView::setSources(aiusage::UsageSourceStore* store) {
    // Drops every connection from the old store to this object. Setting the same store again
    // therefore reconnects it without doubling the signals.
    if (sources_) disconnect(sources_, nullptr, this, nullptr);
    sources_ = store;
    if (store)
        for (auto signal : {&aiusage::UsageSourceStore::transcriptSourcesChanged, &aiusage::UsageSourceStore::providersChanged,
                            &aiusage::UsageSourceStore::accountsWithKeysChanged, &aiusage::UsageSourceStore::modelRatesChanged,
                            &aiusage::UsageSourceStore::waitingForKeyringChanged})
            connect(store, signal, this, &AIUsageSettingsView::changed);
    emit servicesChanged();
    emit changed();
}

void AIUsageSettingsView::setLedger(aiusage::TokenLedger* ledger) {
    if (ledger_) disconnect(ledger_, nullptr, this, nullptr);
    ledger_ = ledger;
    if (ledger) {
        connect(ledger, &aiusage::TokenLedger::rollupsChanged, this, &AIUsageSettingsView::changed);
        connect(ledger, &aiusage::TokenLedger::scanChanged, this, &AIUsageSettingsView::changed);
    }
    emit servicesChanged();
    emit changed();
}

void AIUsageSettingsView::setProviderUsage(aiusage::ProviderUsageMonitor* monitor) {
    if (providerUsage_) disconnect(providerUsage_, nullptr, this, nullptr);
    providerUsage_ = monitor;
    if (monitor)
        for (auto signal : {&aiusage::ProviderUsageMonitor::snapshotsChanged, &aiusage::ProviderUsageMonitor::isRefreshingChanged,
                            &aiusage::ProviderUsageMonitor::lastRefreshChanged, &aiusage::ProviderUsageMonitor::errorsChanged})
            connect(monitor, signal, this, &AIUsageSettingsView::changed);
    emit servicesChanged();
    emit changed();
}

void AIUsageSettingsView::setAddError(std::optional<QString> error) {
    addError_ = std::move(error);
    emit changed();
}

// The hook is read when the task runs, so a task still queued when the hooks are taken away does nothing.
void AIUsageSettingsView::reloadSources() {
    startTask([] {
        if (hooks().reloadUsageSources) hooks().reloadUsageSources();
    });
}
void AIUsageSettingsView::refreshUsage() {
    startTask([] {
        if (hooks().refreshUsage) hooks().refreshUsage();
    });
}

void AIUsageSettingsView::refreshProviders() {
    // The task captures a QPointer instead of this, so it does not depend on the view's lifetime.
    // It refreshes the monitor that was set when the call was made, and does nothing if that
    // monitor has been destroyed meanwhile.
    QPointer<aiusage::ProviderUsageMonitor> monitor = providerUsage_;
    startTask([monitor] {
        if (monitor) monitor->refresh();
    });
}

} // namespace kestrova::aiusage_views
