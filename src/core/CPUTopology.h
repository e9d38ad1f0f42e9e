#pragma once

#include "platform/CpuTopologySource.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace kestrova::core {

// The processor's core layout, probed once per process and never refreshed.
struct CPUTopology {
    // Cores that share one performance level.
    struct Cluster {
        int level = 0;
        QString name;
        QList<int> coreIndices;
        int physicalCores = 0;
        quint64 l1InstructionCacheBytes = 0;
        quint64 l1DataCacheBytes = 0;
        quint64 l2CacheBytes = 0;
        int coresPerL2 = 0;

        // Load bands and colours treat a cluster as efficiency cores by its name.
        bool isEfficiency() const;
        bool operator==(const Cluster&) const = default;
    };

    // A cluster paired with those of its cores that exist in a sample.
    struct CoreGroup {
        Cluster cluster;
        QList<int> cores;
        bool operator==(const CoreGroup&) const = default;
    };

    QString brand = QStringLiteral("CPU");
    bool isAppleSilicon = false;
    int logicalCores = 1;
    int physicalCores = 1;
    QList<Cluster> clusters;     // never empty once probed; ordered by level
    QList<int> clusterByCore;    // one entry per logical core: position in clusters

    // The shared value, probed from the installed CpuTopologySource on first use (thread-safe).
    static const CPUTopology& current();
    // Builds a topology from what the kernel reported.
    static CPUTopology probe(const platform::CpuTopologyInfo& info);
    static CPUTopology probe();

    QString layoutText() const;
    // Two or more clusters: texts that describe mixed core types choose by this, never by the vendor.
    bool hasSeveralClusters() const { return clusters.size() >= 2; }
    QList<CoreGroup> coreGroups(int sampledCores) const;
    // The cluster that owns a core (the first one when the core is out of range).
    const Cluster& clusterOf(int core) const;

    bool operator==(const CPUTopology&) const = default;
};

} // namespace kestrova::core
