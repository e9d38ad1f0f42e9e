#include "benchmark/BenchmarkEngine.h"

#include "core/LifecycleLog.h"

namespace kestrova::benchmark {
using core::lifecycle;

BenchmarkEngine::BenchmarkEngine(core::SystemMonitor& monitor, QObject* parent) : QObject(parent), monitor_(monitor) {
    qCDebug(lifecycle).noquote() << "BenchmarkEngine constructed";
}

void BenchmarkEngine::loadHistory() { qCDebug(lifecycle).noquote() << "BenchmarkEngine loadHistory"; }

} // namespace kestrova::benchmark
