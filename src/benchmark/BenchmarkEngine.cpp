#include "benchmark/BenchmarkEngine.h"

#include <QLoggingCategory>

namespace kestrova::benchmark {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

BenchmarkEngine::BenchmarkEngine(core::SystemMonitor& monitor, QObject* parent) : QObject(parent), monitor_(monitor) {
    qCDebug(lifecycle).noquote() << "BenchmarkEngine constructed";
}

void BenchmarkEngine::loadHistory() { qCDebug(lifecycle).noquote() << "BenchmarkEngine loadHistory"; }

} // namespace kestrova::benchmark
