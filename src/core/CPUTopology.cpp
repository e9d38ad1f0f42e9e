/*
 * Turns the platform's processor report into a fixed core layout and answers questions about it.
 * probe() settles the core counts, builds clusters sorted by level or one cluster for all cores,
 * and last records each core's cluster position. layoutText() and coreGroups() walk the clusters,
 * while clusterOf() looks a core up through those positions, so the two lists must stay in step.
 */
#include "core/CPUTopology.h"
#include "core/CoreLoadBand.h"

#include "platform/Port.h"

#include <algorithm>

namespace kestrova::core {

bool CPUTopology::Cluster::isEfficiency() const { return isEfficiencyClusterName(name); }

const CPUTopology& CPUTopology::current() {
    // The source installed at the first call decides the value for the life of the process; a
    // later change of source has no effect.
    static const CPUTopology topology = probe();
    return topology;
}

CPUTopology CPUTopology::probe() { return probe(platform::port<platform::CpuTopologySource>().read()); }

CPUTopology CPUTopology::probe(const platform::CpuTopologyInfo& info) {
    CPUTopology t;
    if (info.brand && !info.brand->isEmpty()) t.brand = *info.brand;
    t.isAppleSilicon = info.isAppleSilicon;
    const int logical = info.logicalCpus.value_or(1);
    t.logicalCores = logical < 2 ? 1 : logical;
    t.physicalCores = info.physicalCores.value_or(t.logicalCores);

    // One level alone shows no mix of cores, so it is left to the single-cluster fallback below.
    if (info.levels.size() >= 2) {
        for (const auto& level : info.levels) {
            if (level.cpus.isEmpty()) continue;
            Cluster c;
            c.level = level.level;
            c.name = level.name.isEmpty() ? QStringLiteral("Level %1").arg(level.level) : level.name;
            c.coreIndices = level.cpus;
            const int count = int(level.cpus.size());
            c.physicalCores = level.physicalCores.value_or(count);
            c.l1InstructionCacheBytes = level.l1InstructionCacheBytes;
            c.l1DataCacheBytes = level.l1DataCacheBytes;
            c.l2CacheBytes = level.l2CacheBytes;
            c.coresPerL2 = level.cpusPerL2.value_or(count);
            t.clusters.append(c);
        }
        std::stable_sort(t.clusters.begin(), t.clusters.end(),
                         [](const Cluster& a, const Cluster& b) { return a.level < b.level; });
    }
    // Also reached when every reported level had no cpus.
    if (t.clusters.isEmpty()) {
        Cluster c;
        c.level = 0;
        c.name = QStringLiteral("Cores");
        for (int i = 0; i < t.logicalCores; ++i) c.coreIndices.append(i);
        c.physicalCores = t.physicalCores;
        c.l2CacheBytes = info.l2CacheBytes.value_or(0);
        // The cores one such cache serves, where the kernel says: "15 cores · 1 MB L2" alone would read as
        // one cache for the whole chip where each core has its own.
        c.coresPerL2 = std::clamp(info.cpusPerL2.value_or(t.logicalCores), 1, t.logicalCores);
        t.clusters.append(c);
    }

    // Built after the sort because it stores positions. A core that no cluster lists keeps
    // position 0.
    t.clusterByCore = QList<int>(t.logicalCores, 0);
    for (int p = 0; p < t.clusters.size(); ++p) {
        for (int core : t.clusters[p].coreIndices) {
            if (core >= 0 && core < t.logicalCores) t.clusterByCore[core] = p;
        }
    }
    return t;
}

QString CPUTopology::layoutText() const {
    if (clusters.size() < 2) return QString::number(logicalCores) + QStringLiteral(" cores");
    QStringList pieces;
    for (const auto& c : clusters) pieces.append(QStringLiteral("%1 %2").arg(c.coreIndices.size()).arg(c.name));
    return pieces.join(QStringLiteral(" + "));
}

QList<CPUTopology::CoreGroup> CPUTopology::coreGroups(int sampledCores) const {
    QList<CoreGroup> groups;
    for (const auto& c : clusters) {
        QList<int> kept;
        for (int n : c.coreIndices) {
            // A sample of 6 cores over clusters 0-3 and 4-7 gives 0-3 and 4-5; a cluster left with
            // no core is dropped.
            if (n >= 0 && n < sampledCores) kept.append(n);
        }
        if (!kept.isEmpty()) groups.append({c, kept});
    }
    return groups;
}

const CPUTopology::Cluster& CPUTopology::clusterOf(int core) const {
    // Static, because the method returns a reference that must outlive the call.
    static const Cluster none{0, QStringLiteral("Cores"), {}, 0, 0, 0, 0, 0};
    if (clusters.isEmpty()) return none;
    const int p = (core >= 0 && core < clusterByCore.size()) ? clusterByCore[core] : 0;
    return clusters.at(p < clusters.size() ? p : 0);
}

} // namespace kestrova::core
