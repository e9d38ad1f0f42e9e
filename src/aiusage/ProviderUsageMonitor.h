#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace kestrova::aiusage {

class UsageSourceStore;

// One account's usage report: the billed cost per model over the account's look-back window.
struct ProviderUsageSnapshot {
    struct ModelCost {
        QString model;
        double cost = 0;
    };
    QString accountID;
    QList<ModelCost> models;
};

// The provider usage-report poller. Not built yet: a refresh fetches nothing.
class ProviderUsageMonitor : public QObject {
    Q_OBJECT
public:
    explicit ProviderUsageMonitor(UsageSourceStore& sources, QObject* parent = nullptr);

    // Refreshes at once, then every `seconds`.
    void start(double seconds);
    void refresh(std::function<void()> done = {});

    // The refresh timer; absent until started and after the container stops it.
    QTimer* timer() const { return timer_.get(); }
    void invalidateTimer() { timer_.reset(); }

    // The reports fetched from the enabled accounts; empty while none is fetched.
    const QList<ProviderUsageSnapshot>& snapshots() const { return snapshots_; }
    // The billed cost of every model of every report; 0 without reports.
    double totalCost() const;
    // The provider-reported spend today and this month; 0 until the reports are built.
    double todayCost() const { return 0; }
    double monthCost() const { return 0; }
    const UsageSourceStore& sources() const { return sources_; }

signals:
    void snapshotsChanged();

private:
    QList<ProviderUsageSnapshot> snapshots_;
    UsageSourceStore& sources_;  // not owned
    std::unique_ptr<QTimer> timer_;
};

} // namespace kestrova::aiusage
