#pragma once

#include "alerts/ResourceAlert.h"
#include "health/HealthIssue.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace kestrova::core {
class SystemMonitor;
}
namespace kestrova::cleanup {
class CacheManager;
}
namespace kestrova::aiusage {
class TokenLedger;
class ProviderUsageMonitor;
}

namespace kestrova::alerts {

// The resource alert service. Not built yet: its timer evaluates no alert.
class AlertCenter : public QObject {
    Q_OBJECT
public:
    AlertCenter(core::SystemMonitor& monitor, cleanup::CacheManager& cache, aiusage::TokenLedger& ledger,
                aiusage::ProviderUsageMonitor& providerUsage, QObject* parent = nullptr);

    // The program's current health issues, read on every evaluation.
    std::function<QList<health::HealthIssue>()> healthIssues;

    void start(double seconds);
    bool isRunning() const { return timer_.isActive(); }
    void evaluate();

    // The alerts raised now; empty until evaluation is built.
    const QList<ResourceAlert>& active() const { return active_; }
    // Publishes a new list; says so only when it differs.
    void setActive(const QList<ResourceAlert>& alerts);

signals:
    void activeChanged();

private:
    QList<ResourceAlert> active_;
    core::SystemMonitor& monitor_;
    cleanup::CacheManager& cache_;
    aiusage::TokenLedger& ledger_;
    aiusage::ProviderUsageMonitor& providerUsage_;
    QTimer timer_;
};

} // namespace kestrova::alerts
