#pragma once

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "cleanup/CacheManager.h"
#include "core/SystemMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "menubar/PopoverStatRows.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "overview/MemoryCleaner.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::menubar {

// The popover's stat rows and its sampling flag over the services it is given; rebuilt on every published
// change of them and of the temperature unit, announced only when a row changed.
class MenuBarStatsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::network::NetworkMonitor* network READ network WRITE setNetwork NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::network::PacketMonitor* packets READ packets WRITE setPackets NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::cleanup::CacheManager* cache READ cache WRITE setCache NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::aiusage::TokenLedger* ledger READ ledger WRITE setLedger NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::aiusage::ProviderUsageMonitor* providerUsage READ providerUsage WRITE setProviderUsage NOTIFY
                   inputsChanged)
    Q_PROPERTY(kestrova::overview::MemoryCleaner* cleaner READ cleaner WRITE setCleaner NOTIFY inputsChanged)
    // The Sensors row: the hottest temperature and the fans' speeds.
    Q_PROPERTY(kestrova::hardware::SensorsMonitor* sensors READ sensors WRITE setSensors NOTIFY inputsChanged)
    // The memory row: the cleaner's status while it has one, else the invitation; busy while a boost runs.
    Q_PROPERTY(QString memoryRowText READ memoryRowText NOTIFY cleanerChanged)
    Q_PROPERTY(bool boosting READ boosting NOTIFY cleanerChanged)
    // [{icon, tint, title, value, detail, caption, hasCaption, hasGauge, fraction, history, section}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // [{icon, title, shortcut, command}] in the popover's order, below the memory row.
    Q_PROPERTY(QVariantList actionRows READ actionRows CONSTANT)
public:
    explicit MenuBarStatsModel(QObject* parent = nullptr);

    core::SystemMonitor* monitor() const { return monitor_; }
    network::NetworkMonitor* network() const { return network_; }
    network::PacketMonitor* packets() const { return packets_; }
    cleanup::CacheManager* cache() const { return cache_; }
    aiusage::TokenLedger* ledger() const { return ledger_; }
    aiusage::ProviderUsageMonitor* providerUsage() const { return providerUsage_; }
    overview::MemoryCleaner* cleaner() const { return cleaner_; }
    hardware::SensorsMonitor* sensors() const { return sensors_; }
    void setSensors(hardware::SensorsMonitor* sensors);
    void setCleaner(overview::MemoryCleaner* cleaner);
    QString memoryRowText() const;
    bool boosting() const;
    // Starts the memory cleaner's boost; nothing while one runs.
    Q_INVOKABLE void boost();
    void setMonitor(core::SystemMonitor* monitor);
    void setNetwork(network::NetworkMonitor* network);
    void setPackets(network::PacketMonitor* packets);
    void setCache(cleanup::CacheManager* cache);
    void setLedger(aiusage::TokenLedger* ledger);
    void setProviderUsage(aiusage::ProviderUsageMonitor* usage);

    QVariantList rows() const { return rows_; }
    bool isLoading() const;
    static QVariantList actionRows();
    static QVariantMap toVariant(const StatRow& row);
    // What the rows read now.
    StatRowInputs inputs() const;

signals:
    void inputsChanged();
    void rowsChanged();
    void isLoadingChanged();
    void cleanerChanged();

private:
    // Follows `service` in `slot` through the given change signals, each of which rebuilds the rows.
    template <typename Service, typename... Signals>
    void attach(QPointer<Service>& slot, Service* service, Signals... changes);
    void rebuild();

    QPointer<core::SystemMonitor> monitor_;
    QPointer<network::NetworkMonitor> network_;
    QPointer<network::PacketMonitor> packets_;
    QPointer<cleanup::CacheManager> cache_;
    QPointer<aiusage::TokenLedger> ledger_;
    QPointer<aiusage::ProviderUsageMonitor> providerUsage_;
    QPointer<overview::MemoryCleaner> cleaner_;
    QPointer<hardware::SensorsMonitor> sensors_;
    QVariantList rows_;
};

} // namespace kestrova::menubar
