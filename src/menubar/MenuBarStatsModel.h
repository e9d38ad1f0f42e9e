#pragma once

#include "hardware/SensorsMonitor.h"
#include "menubar/PopoverStatRows.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {
class MemoryCleaner;
}

namespace kestrova::menubar {

// The popover's stat rows and its sampling flag over the services it is given; rebuilt on every published
// change of them and of the temperature unit, announced only when a row changed.
class MenuBarStatsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* monitor READ monitor WRITE setMonitor NOTIFY inputsChanged)
    Q_PROPERTY(QObject* network READ network WRITE setNetwork NOTIFY inputsChanged)
    Q_PROPERTY(QObject* packets READ packets WRITE setPackets NOTIFY inputsChanged)
    Q_PROPERTY(QObject* cache READ cache WRITE setCache NOTIFY inputsChanged)
    Q_PROPERTY(QObject* ledger READ ledger WRITE setLedger NOTIFY inputsChanged)
    Q_PROPERTY(QObject* providerUsage READ providerUsage WRITE setProviderUsage NOTIFY inputsChanged)
    Q_PROPERTY(QObject* cleaner READ cleaner WRITE setCleaner NOTIFY inputsChanged)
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

    QObject* monitor() const { return monitor_; }
    QObject* network() const { return network_; }
    QObject* packets() const { return packets_; }
    QObject* cache() const { return cache_; }
    QObject* ledger() const { return ledger_; }
    QObject* providerUsage() const { return providerUsage_; }
    QObject* cleaner() const;
    hardware::SensorsMonitor* sensors() const { return sensors_; }
    void setSensors(hardware::SensorsMonitor* sensors);
    void setCleaner(QObject* object);
    QString memoryRowText() const;
    bool boosting() const;
    // Starts the memory cleaner's boost; nothing while one runs.
    Q_INVOKABLE void boost();
    void setMonitor(QObject* object) { attach(monitor_, object); }
    void setNetwork(QObject* object) { attach(network_, object); }
    void setPackets(QObject* object) { attach(packets_, object); }
    void setCache(QObject* object) { attach(cache_, object); }
    void setLedger(QObject* object) { attach(ledger_, object); }
    void setProviderUsage(QObject* object) { attach(providerUsage_, object); }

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
    void attach(QPointer<QObject>& slot, QObject* object);
    void rebuild();

    QPointer<QObject> monitor_, network_, packets_, cache_, ledger_, providerUsage_;
    QPointer<overview::MemoryCleaner> cleaner_;
    QPointer<hardware::SensorsMonitor> sensors_;
    QVariantList rows_;
};

} // namespace kestrova::menubar
