#include "alerts/AlertCenter.h"

#include "core/LifecycleLog.h"

namespace kestrova::alerts {
using core::lifecycle;

AlertCenter::AlertCenter(core::SystemMonitor& monitor, cleanup::CacheManager& cache, aiusage::TokenLedger& ledger,
                         aiusage::ProviderUsageMonitor& providerUsage, QObject* parent)
    : QObject(parent), monitor_(monitor), cache_(cache), ledger_(ledger), providerUsage_(providerUsage) {
    connect(&timer_, &QTimer::timeout, this, &AlertCenter::evaluate);
    qCDebug(lifecycle).noquote() << "AlertCenter constructed";
}

void AlertCenter::start(double seconds) {
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "AlertCenter start" << seconds;
}

void AlertCenter::evaluate() {
    if (healthIssues) healthIssues();
}

void AlertCenter::setActive(const QList<ResourceAlert>& alerts) {
    if (alerts == active_) return;
    active_ = alerts;
    emit activeChanged();
}

} // namespace kestrova::alerts
