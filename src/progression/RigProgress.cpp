#include "progression/RigProgress.h"

#include "core/LifecycleLog.h"

#include <algorithm>
#include <cmath>

namespace kestrova::progression {
using core::lifecycle;

qint64 xpForFreedMemory(quint64 bytes) {
    if (bytes == 0) return 0;
    constexpr double mib = 1024.0 * 1024.0;
    if (static_cast<double>(bytes) < mib) return 1;
    const double points = 2.5 * std::log2(static_cast<double>(bytes) / mib);
    return std::min<qint64>(30, std::llround(points));
}

RigProgress::RigProgress(QString profilePath, QObject* parent)
    : QObject(parent), profilePath_(std::move(profilePath)) {
    qCDebug(lifecycle).noquote() << "RigProgress constructed";
}

void RigProgress::load() { qCDebug(lifecycle).noquote() << "RigProgress load"; }

void RigProgress::repairBestComposite(const QList<benchmark::BenchmarkRun>& runs) {
    qCDebug(lifecycle).noquote() << "RigProgress repairBestComposite" << runs.size();
}

void RigProgress::award(qint64 points) {
    profile_.xp += std::max<qint64>(points, 0);
    qCDebug(lifecycle).noquote() << "RigProgress award" << points;
}

void RigProgress::recordReclaim(quint64 bytes, qint64 items) {
    qCDebug(lifecycle).noquote() << "RigProgress recordReclaim" << bytes << items;
}

void RigProgress::recordBenchmark(std::optional<double> compositeScore) {
    qCDebug(lifecycle).noquote() << "RigProgress recordBenchmark" << compositeScore.value_or(-1);
}

void RigProgress::recordRemoval(quint64 bytes, qint64 items, bool removedApp) {
    qCDebug(lifecycle).noquote() << "RigProgress recordRemoval" << bytes << items << removedApp;
}

void RigProgress::recordScan(const QString& kind) {
    qCDebug(lifecycle).noquote() << "RigProgress recordScan" << kind;
}

void RigProgress::visitSection(const QString& section) {
    if (profile_.stats.sectionsVisited.contains(section)) return;
    profile_.stats.sectionsVisited.insert(section);
    award(0);
}

} // namespace kestrova::progression
