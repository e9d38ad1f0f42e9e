#pragma once

#include "core/CoreSample.h"
#include "core/CPUTopology.h"

#include <QList>
#include <QString>
#include <optional>

// The CPU activity panel's figures, colours and texts; colours are theme property names ("cpuTint", "yellow", …).
namespace kestrova::overview {

namespace cpuActivity {
// The rows' spacing and the height of the load trace and the core bars, by density (0 compact … 2 comfortable).
int rowSpacing(int density);
int traceHeight(int density);
QString loadTintName(double totalCPU);
double peak(const QList<double>& history);
// A core's load: user + system + nice, capped at 100.
double coreLoad(const core::CoreSample& s);
int busyCores(const QList<core::CoreSample>& cores);
int coreCount(const QList<core::CoreSample>& cores, const core::CPUTopology& topology);

struct CoreCell {
    double fraction = 0;
    double barHeight = 0;
    double outlineOpacity = 0.15;
    QString tintName;
    // What the tooltip says; its text is built only when a view asks for it, since the cells are worked
    // out on every figure a pass publishes and the tooltip shows only under the pointer.
    int index = 0;
    QString clusterName;
    std::optional<core::CoreSample> sample;
    QString tooltip() const;
    bool sameTooltip(const CoreCell& other) const;
};
CoreCell coreCell(const std::optional<core::CoreSample>& sample, int index,
                  const core::CPUTopology::Cluster& cluster, double height);
// "E" or "P" under a cluster's column; empty with a single cluster.
QString clusterCaption(const core::CPUTopology& topology, const core::CPUTopology::Cluster& cluster);
} // namespace cpuActivity

} // namespace kestrova::overview
