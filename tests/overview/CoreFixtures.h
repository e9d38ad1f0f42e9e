/*
 * Builds CoreSample and Cluster values from a few figures, so a test writes only the numbers it is
 * about and the rest default to 0.
 */
#pragma once

#include "core/CoreSample.h"
#include "core/CPUTopology.h"

// Small core samples and clusters for the CPU and Cores figure tests.
namespace coreFixtures {

inline kestrova::core::CoreSample core(qint64 id, double user, double system = 0, double nice = 0, qint64 cluster = 0) {
    kestrova::core::CoreSample s;
    s.id = id;
    s.clusterIndex = cluster;
    s.userPercent = user;
    s.systemPercent = system;
    s.nicePercent = nice;
    return s;
}

inline kestrova::core::CPUTopology::Cluster cluster(const QString& name, int cores, quint64 l2 = 0,
                                                    int perL2 = 0) {
    kestrova::core::CPUTopology::Cluster c;
    c.name = name;
    // Indices run from 0 to cores - 1 in each cluster, so two clusters built here overlap. With 0
    // cores the list stays empty.
    for (int i = 0; i < cores; ++i) c.coreIndices.append(i);
    c.l2CacheBytes = l2;
    c.coresPerL2 = perL2;
    return c;
}

} // namespace coreFixtures
