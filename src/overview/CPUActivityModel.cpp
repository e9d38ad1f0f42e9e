/*
 * Turns the monitor's snapshot, core samples and load history into the panel's texts, fractions
 * and core bars. The constructor lays out one column and one row model per cluster, in topology
 * order, and refresh() refills the row models by position whenever the base model signals
 * `changed`. The scalar figures are gathered in one value and swapped in whole under a single
 * signal, while the bars report their changes through their own row models.
 */
#include "overview/CPUActivityModel.h"

#include "overview/CPUActivityFigures.h"

#include <algorithm>

namespace kestrova::overview {

CPUActivityModel::CPUActivityModel(QObject* parent) : MonitorFiguresModel(parent) {
    const core::CPUTopology& topology = core::CPUTopology::current();
    for (const auto& cluster : topology.clusters) {
        const QString caption = cpuActivity::clusterCaption(topology, cluster);
        columns_.append(QVariantMap{{QStringLiteral("level"), cluster.level},
                                    {QStringLiteral("caption"), caption},
                                    {QStringLiteral("captionTint"),
                                     caption == QLatin1String("E") ? QStringLiteral("efficiencyTint")
                                                                   : QStringLiteral("performanceTint")}});
        // Parented to this model, which deletes them; the list itself owns nothing.
        cells_.append(new CoreCellsModel(this));
    }
    // The row models must exist before the first refresh, which gives the properties values
    // without waiting for a signal.
    connect(this, &MonitorFiguresModel::changed, this, &CPUActivityModel::refresh);
    refresh();
}

// QList::value returns null for a negative or too large column instead of asserting.
CoreCellsModel* CPUActivityModel::coreCells(int column) const { return cells_.value(column); }

void CPUActivityModel::refresh() {
    const core::SystemMonitor* m = monitor();
    const core::ResourceSnapshot snapshot = m ? m->snapshot() : core::ResourceSnapshot{};
    const QList<core::CoreSample> cores = m ? m->cores() : QList<core::CoreSample>{};
    const double peak = m ? cpuActivity::peak(m->cpuHistory()) : 0;
    const core::CPUTopology& topology = core::CPUTopology::current();

    Figures next;
    next.rowSpacing = cpuActivity::rowSpacing(density());
    next.traceHeight = cpuActivity::traceHeight(density());
    // The fractions are clamped to fit a bar, the texts are not: a total of 104 fills the bar at
    // 1.0 and reads "104.0%".
    next.fraction = std::clamp(snapshot.totalCPU / 100, 0.0, 1.0);
    next.peakFraction = std::clamp(peak / 100, 0.0, 1.0);
    next.loadText = QString::asprintf("%.1f%%", snapshot.totalCPU);
    next.loadTint = cpuActivity::loadTintName(snapshot.totalCPU);
    next.userText = QString::asprintf("%.1f%%", snapshot.userCPU);
    next.kernelText = QString::asprintf("%.1f%%", snapshot.sysCPU);
    next.peakText = QString::asprintf("%.1f%%", peak);
    next.busyText = QStringLiteral("%1/%2")
                        .arg(cpuActivity::busyCores(cores))
                        .arg(cpuActivity::coreCount(cores, topology));

    for (qsizetype c = 0; c < topology.clusters.size() && c < cells_.size(); ++c) {
        const auto& cluster = topology.clusters[c];
        QList<cpuActivity::CoreCell> cells;
        cells.reserve(cluster.coreIndices.size());
        for (int n : cluster.coreIndices) {
            // Samples are matched by id, not by list position, so a core with no sample still
            // keeps its place in the column.
            const auto found = std::find_if(cores.begin(), cores.end(), [n](const auto& s) { return s.id == n; });
            const auto sample = found == cores.end() ? std::nullopt : std::optional<core::CoreSample>(*found);
            cells.append(cpuActivity::coreCell(sample, n, cluster, next.traceHeight));
        }
        cells_[c]->setCells(cells);
    }

    // The bars were handed over above, so this return holds back only the scalar figures.
    // Fractions are compared unrounded: 42.31 to 42.32 is announced although both read "42.3%".
    if (next == figures_) return;
    figures_ = std::move(next);
    emit figuresChanged();
}

} // namespace kestrova::overview
