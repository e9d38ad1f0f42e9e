#pragma once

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

private:
    core::SystemMonitor& monitor_;
    cleanup::CacheManager& cache_;
    aiusage::TokenLedger& ledger_;
    aiusage::ProviderUsageMonitor& providerUsage_;
    QTimer timer_;
};

} // namespace kestrova::alerts
