#include "aiusage/ProviderUsageMonitor.h"

#include "core/LifecycleLog.h"

namespace kestrova::aiusage {
using core::lifecycle;

ProviderUsageMonitor::ProviderUsageMonitor(UsageSourceStore& sources, QObject* parent)
    : QObject(parent), sources_(sources) {
    qCDebug(lifecycle).noquote() << "ProviderUsageMonitor constructed";
}

void ProviderUsageMonitor::start(double seconds) {
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { refresh(); });
    timer_->start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "ProviderUsageMonitor start" << seconds;
    refresh();
}

void ProviderUsageMonitor::refresh(std::function<void()> done) {
    qCDebug(lifecycle).noquote() << "ProviderUsageMonitor refresh";
    if (done) done();
}

double ProviderUsageMonitor::totalCost() const {
    double total = 0;
    for (const ProviderUsageSnapshot& snapshot : snapshots_)
        for (const auto& model : snapshot.models) total += model.cost;
    return total;
}

} // namespace kestrova::aiusage
