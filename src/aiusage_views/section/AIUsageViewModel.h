/*
 * Defines the object that QML binds the AI usage section to. The properties fall into groups by
 * service, and each group shares one notify signal, so a single service signal makes QML re-read
 * the whole group. Nothing derived is stored: the members are just the service pointers and their
 * connection handles. A new derived property therefore needs a getter that tolerates a null
 * service, and the notify signal of the service it reads.
 */
#pragma once

#include "aiusage_views/section/AIUsageTypesForQml.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::aiusage_views {

// The AI usage section's model: the four services the page hands it, and what the section shows of
// them (AIUsageView), read anew whenever one of them publishes. It starts no timer and triggers no
// refresh; its only actions are the rescan and the switch of the connection watcher.
class AIUsageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::aiusage::TokenLedger* ledger READ ledger WRITE setLedger NOTIFY servicesChanged)
    Q_PROPERTY(kestrova::aiusage::APIFlowMonitor* flow READ flow WRITE setFlow NOTIFY servicesChanged)
    Q_PROPERTY(kestrova::aiusage::ProviderUsageMonitor* providerUsage READ providerUsage WRITE setProviderUsage
                   NOTIFY servicesChanged)
    Q_PROPERTY(kestrova::aiusage::UsageSourceStore* sources READ sources WRITE setSources NOTIFY servicesChanged)

    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY ledgerChanged)
    Q_PROPERTY(QVariantList dailyBars READ dailyBars NOTIFY ledgerChanged)
    Q_PROPERTY(QVariantList costMarks READ costMarks NOTIFY ledgerChanged)
    Q_PROPERTY(QVariantList rollupCards READ rollupCards NOTIFY ledgerChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY ledgerChanged)
    Q_PROPERTY(QString lastScanText READ lastScanText NOTIFY ledgerChanged)
    Q_PROPERTY(QString ledgerError READ ledgerError NOTIFY ledgerChanged)

    Q_PROPERTY(bool hasProviders READ hasProviders NOTIFY providersChanged)
    Q_PROPERTY(bool providerRefreshing READ providerRefreshing NOTIFY providersChanged)
    Q_PROPERTY(QVariantList providerBlocks READ providerBlocks NOTIFY providersChanged)
    Q_PROPERTY(QStringList accountErrors READ accountErrors NOTIFY providersChanged)

    Q_PROPERTY(bool showUnrecognised READ showUnrecognised WRITE setShowUnrecognised NOTIFY flowChanged)
    Q_PROPERTY(bool flowRefreshing READ flowRefreshing NOTIFY flowChanged)
    Q_PROPERTY(QString flowError READ flowError NOTIFY flowChanged)
    Q_PROPERTY(QVariantList connections READ connections NOTIFY flowChanged)
    Q_PROPERTY(QVariantList localServers READ localServers NOTIFY flowChanged)

    Q_PROPERTY(QString provenanceText READ provenanceText CONSTANT)
    Q_PROPERTY(QString rateTooltip READ rateTooltip CONSTANT)

public:
    explicit AIUsageViewModel(QObject* parent = nullptr);

    // Returns null when the service was not set or has since been destroyed, because the QPointer
    // clears itself.
    aiusage::TokenLedger* ledger() const { return ledger_; }
    void setLedger(aiusage::TokenLedger* ledger);
    aiusage::APIFlowMonitor* flow() const { return flow_; }
    void setFlow(aiusage::APIFlowMonitor* flow);
    aiusage::ProviderUsageMonitor* providerUsage() const { return providerUsage_; }
    void setProviderUsage(aiusage::ProviderUsageMonitor* monitor);
    aiusage::UsageSourceStore* sources() const { return sources_; }
    void setSources(aiusage::UsageSourceStore* store);

    QVariantList tiles() const;
    QVariantList dailyBars() const;
    QVariantList costMarks() const;
    QVariantList rollupCards() const;
    bool isScanning() const;
    QString lastScanText() const;
    QString ledgerError() const;

    bool hasProviders() const;
    bool providerRefreshing() const;
    QVariantList providerBlocks() const;
    QStringList accountErrors() const;

    bool showUnrecognised() const;
    // Writes through to the flow monitor, which holds the flag; without a monitor the call has no
    // effect and showUnrecognised() stays false.
    void setShowUnrecognised(bool on);
    bool flowRefreshing() const;
    QString flowError() const;
    QVariantList connections() const;
    QVariantList localServers() const;

    QString provenanceText() const;
    QString rateTooltip() const;

    // Reads every transcript again; nothing while a scan runs (the button is disabled then too).
    Q_INVOKABLE void rescan();

signals:
    // Shared by the four service properties, so replacing one makes QML re-read all four pointers.
    void servicesChanged();
    void ledgerChanged();
    // Raised for the provider monitor and for the source store, since the provider group draws on
    // both.
    void providersChanged();
    void flowChanged();

private:
    // Gives callers an empty rollup in place of a null check.
    aiusage::LedgerRollups rollups() const;
    static void drop(QList<QMetaObject::Connection>& links);

    // The services are not owned here. QPointer keeps a service that is deleted first from leaving
    // a dangling pointer, which is what the null checks in the getters rely on.
    QPointer<aiusage::TokenLedger> ledger_;
    QPointer<aiusage::APIFlowMonitor> flow_;
    QPointer<aiusage::ProviderUsageMonitor> providerUsage_;
    QPointer<aiusage::UsageSourceStore> sources_;
    // One list per service, holding the handles that service's setter made. A setter drops its own
    // list before connecting to the next service, so signals from a replaced service no longer
    // reach this object.
    QList<QMetaObject::Connection> ledgerLinks_, flowLinks_, providerLinks_, sourceLinks_;
};

} // namespace kestrova::aiusage_views
