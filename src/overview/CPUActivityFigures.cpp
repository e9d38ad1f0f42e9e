/*
 * Turns CPU samples into the sizes, tints, counts and texts of an activity display, with functions
 * that keep no state. coreCell() gathers the figures of one core, and the cell's tooltip and
 * comparison then work from the sample stored in it. A core without a sample still gets a cell,
 * drawn like an idle one.
 */
#include "overview/CPUActivityFigures.h"

#include "core/CoreLoadBand.h"

#include <algorithm>
#include <cmath>

namespace kestrova::overview {
namespace {

// Values outside 0 to 2 settle at the nearer end: -1 is compact, 5 is comfortable.
int byDensity(int density, int compact, int cozy, int comfortable) {
    return density <= 0 ? compact : density == 1 ? cozy : comfortable;
}

} // namespace

namespace cpuActivity {

int rowSpacing(int density) { return byDensity(density, 8, 10, 12); }
int traceHeight(int density) { return byDensity(density, 60, 76, 92); }

QString loadTintName(double totalCPU) {
    // Each limit belongs to the band above it: exactly 60 is yellow and exactly 85 is red.
    if (totalCPU < 60) return QStringLiteral("cpuTint");
    if (totalCPU < 85) return QStringLiteral("yellow");
    return QStringLiteral("red"); // also a value that is not a number
}

double peak(const QList<double>& history) {
    // An empty list is handled first because max_element would return end(), which must not be
    // dereferenced.
    return history.isEmpty() ? 0 : *std::max_element(history.begin(), history.end());
}

// Shares of 70, 25 and 8 add up to 103 and count as 100.
double coreLoad(const core::CoreSample& s) { return std::min(100.0, s.userPercent + s.systemPercent + s.nicePercent); }

int busyCores(const QList<core::CoreSample>& cores) {
    // A load of exactly 20 counts as busy.
    return int(std::count_if(cores.begin(), cores.end(), [](const auto& c) { return coreLoad(c) >= 20; }));
}

int coreCount(const QList<core::CoreSample>& cores, const core::CPUTopology& topology) {
    // Until samples arrive the topology gives the number; after that the samples decide, even if
    // the two differ.
    return cores.isEmpty() ? topology.logicalCores : int(cores.size());
}

CoreCell coreCell(const std::optional<core::CoreSample>& sample, int index,
                  const core::CPUTopology::Cluster& cluster, double height) {
    CoreCell cell;
    // Kept uncapped beside load, so the branches below can tell a sum over 100 and give it the
    // exact full values.
    const double sum = sample ? sample->userPercent + sample->systemPercent + sample->nicePercent : 0;
    const double load = std::min(100.0, sum);
    if (sample && sum > 100) cell.fraction = 1;
    else if (sample && sum > 0) cell.fraction = std::min(1.0, sum / 100);
    // With a height of 40, a sum of 50 gives 20 points, while a sum of 3 would give 1.2 and is
    // raised to 2. Idle stays at 0.
    if (!sample || sum <= 0) cell.barHeight = 0;
    else if (sum > 100) cell.barHeight = height;
    else cell.barHeight = std::max(2.0, height * cell.fraction); // a busy core never shows less than 2 points
    // Runs from 0.15 when idle to 0.7 when full; a sum of 50 gives 0.15 + 0.275 = 0.425.
    if (!sample || sum <= 0) cell.outlineOpacity = 0.15;
    else if (sum > 100) cell.outlineOpacity = 0.7;
    else cell.outlineOpacity = 0.15 + 0.55 * cell.fraction;
    // The band depends on the kind of cluster as well as on the load; a missing sample is classed
    // as load 0.
    cell.tintName = core::coreLoadBandColorName(core::classifyCoreLoad(cluster.isEfficiency(), load));
    cell.index = index;
    cell.clusterName = cluster.name;
    cell.sample = sample;
    return cell;
}

QString CoreCell::tooltip() const {
    const QString head = QStringLiteral("Core %1 (%2) — ").arg(index).arg(clusterName);
    if (!sample) return head + QStringLiteral("waiting for the first sample");
    // The head is joined on rather than passed through the format, so a percent sign in a cluster
    // name stays as it is.
    return head + QString::asprintf("%.1f%% busy: %.1f%% user, %.1f%% system, %.1f%% nice", coreLoad(*sample),
                                    sample->userPercent, sample->systemPercent, sample->nicePercent);
}

bool CoreCell::sameTooltip(const CoreCell& other) const {
    // The same text: the figures agree to the tenth the tooltip shows.
    const auto tenths = [](double v) { return std::llround(v * 10); };
    // 12.31 and 12.34 both become 123 and count as the same; 12.36 becomes 124 and does not.
    const auto same = [&](double a, double b) { return tenths(a) == tenths(b); };
    if (index != other.index || clusterName != other.clusterName || sample.has_value() != other.sample.has_value())
        return false;
    if (!sample) return true;
    // The total needs its own test: three shares of 0.04 each show as 0.0 but add up to 0.1, while
    // three of 0.01 show 0.0 throughout.
    return same(coreLoad(*sample), coreLoad(*other.sample)) &&
           same(sample->userPercent, other.sample->userPercent) &&
           same(sample->systemPercent, other.sample->systemPercent) && same(sample->nicePercent, other.sample->nicePercent);
}

QString clusterCaption(const core::CPUTopology& topology, const core::CPUTopology::Cluster& cluster) {
    // With fewer than two clusters there is nothing to tell apart, so the caption is empty.
    if (topology.clusters.size() < 2) return {};
    return cluster.isEfficiency() ? QStringLiteral("E") : QStringLiteral("P");
}

} // namespace cpuActivity

} // namespace kestrova::overview
