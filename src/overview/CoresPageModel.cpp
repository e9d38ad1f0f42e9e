/*
 * Answers the Cores page's properties by working them out on each call from the monitor, the
 * processor topology and the stored workload; no result is kept here. clusters() joins topology,
 * samples and histories into nested maps for QML, while classes() and splitBar() start from
 * workload_. Thresholds and most texts come from the cores and coreWork functions, so the code
 * here mainly picks their inputs and shapes the results.
 */
#include "overview/CoresPageModel.h"

#include "core/CoreLoadBand.h"

#include <algorithm>

namespace kestrova::overview {

// With no monitor, this and cores() return empty values, so the getters built on them need no null
// check of their own.
core::ResourceSnapshot CoresPageModel::snapshot() const {
    return monitor() ? monitor()->snapshot() : core::ResourceSnapshot{};
}
QList<core::CoreSample> CoresPageModel::cores() const {
    return monitor() ? monitor()->cores() : QList<core::CoreSample>{};
}

QString CoresPageModel::brand() const {
    return core::CPUTopology::current().brand;
}
QString CoresPageModel::layoutText() const {
    return core::CPUTopology::current().layoutText();
}
QString CoresPageModel::totalText() const { return QString::asprintf("%.1f%%", snapshot().totalCPU); }
QString CoresPageModel::totalDetail() const {
    const auto s = snapshot();
    return QString::asprintf("%.0f%% user · %.0f%% system", s.userCPU, s.sysCPU);
}
QString CoresPageModel::totalTint() const { return cores::totalTintName(snapshot().totalCPU); }
QString CoresPageModel::busyText() const {
    // One copy serves both numbers, so they describe the same samples. The total is the number of
    // sampled cores, not the topology's count.
    const auto list = cores();
    return QStringLiteral("%1 / %2").arg(cores::busyCores(list)).arg(list.size());
}

QVariantList CoresPageModel::clusters() const {
    const QList<core::CoreSample> coreList = cores();
    const QList<QList<double>> histories = monitor() ? monitor()->coreHistory() : QList<QList<double>>{};
    const core::CPUTopology& topology = core::CPUTopology::current();
    QVariantList clusters;
    // The loop index doubles as the position that samples carry in clusterIndex. A cluster without
    // samples still gets its card, with an average of 0 and no rows.
    for (int i = 0; i < topology.clusters.size(); ++i) {
        const auto& cluster = topology.clusters.at(i);
        const double average = cores::clusterAverage(coreList, i);
        QVariantList rows;
        for (const auto& c : cores::coresOfCluster(coreList, i)) {
            QVariantList history, segments;
            // Histories are indexed by core id, not by row; a core that has none gets an empty
            // list instead of an out-of-range read.
            if (c.id >= 0 && c.id < histories.size())
                for (double v : histories.at(int(c.id))) history.append(v);
            // A track width of 1 makes these fractions for the view to scale.
            for (double w : cores::segmentWidths(c, 1)) segments.append(w);
            rows.append(QVariantMap{{QStringLiteral("id"), c.id},
                                    {QStringLiteral("history"), history},
                                    {QStringLiteral("segments"), segments},
                                    {QStringLiteral("totalText"), QString::asprintf("%.1f%%", cores::clampedTotal(c))},
                                    {QStringLiteral("tooltip"), cores::rowTooltip(c)},
                                    {QStringLiteral("total"), cores::clampedTotal(c)}});
        }
        // The band is chosen from the cluster's kind as well as its average, so equal averages may
        // be coloured differently. An average of 42 gives a progress of 0.42.
        clusters.append(QVariantMap{
            {QStringLiteral("level"), cluster.level},
            {QStringLiteral("name"), cluster.name},
            {QStringLiteral("title"), cores::clusterCardTitle(cluster.name)},
            {QStringLiteral("efficiency"), cluster.isEfficiency()},
            {QStringLiteral("averageText"), QString::asprintf("%.1f%%", average)},
            {QStringLiteral("progress"), std::min(1.0, average / 100)},
            {QStringLiteral("bandTint"),
             core::coreLoadBandColorName(core::classifyCoreLoad(cluster.isEfficiency(), average))},
            {QStringLiteral("cacheLine"), cores::cacheLine(cluster)},
            {QStringLiteral("rows"), rows}});
    }
    return clusters;
}

// Uses the same colour function as bandTint in clusters(), so the legend and the cards stay in
// step.
QVariantList CoresPageModel::bands() const {
    QVariantList bands;
    for (auto band : core::allCoreLoadBands)
        bands.append(QVariantMap{{QStringLiteral("label"), core::coreLoadBandLabel(band)},
                                 {QStringLiteral("tint"), core::coreLoadBandColorName(band)}});
    return bands;
}

// Returns either a placeholder without rows or rows with an empty placeholder, never both.
// "Measuring…" stands until the workload has a sample; after that, an empty result means no
// process qualified for this class.
std::pair<QString, QVariantList> CoresPageModel::workList(const core::CoreWorkload& w, core::CoreWorkClass c,
                                                           int limit) {
    if (!w.hasSample) return {QStringLiteral("Measuring…"), {}};
    const auto top = w.topProcesses(c, limit, 0.001);
    if (top.isEmpty()) return {QStringLiteral("None of your processes are asking for these cores."), {}};
    // The scale spans all processes and classes, not just this list, so the first row need not be
    // full: at a scale of 2.0, a process using 0.5 cores gets 0.25.
    const double scale = coreWork::listScale(w);
    QVariantList rows;
    for (const auto& p : top) {
        const double v = p.value(c);
        rows.append(QVariantMap{{QStringLiteral("id"), p.id},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("bundleURL"), p.bundleURL.value_or(QUrl())},
                                {QStringLiteral("fraction"), scale > 0 ? v / scale : 0},
                                {QStringLiteral("percentText"), coreWork::percentOfCoreText(v)},
                                {QStringLiteral("tooltip"), coreWork::rowTooltip(p)}});
    }
    return {QString(), rows};
}

QVariantList CoresPageModel::classes() const {
    QVariantList classes;
    for (auto c : core::allCoreWorkClasses) {
        // Only the unspecified class is dropped when negligible; the others stay even without
        // processes and show their placeholder.
        if (c == core::CoreWorkClass::unspecified && !cores::showsUnspecified(workload_)) continue;
        const auto [placeholder, rows] = workList(workload_, c, kWorkListLimit);
        classes.append(QVariantMap{{QStringLiteral("workClass"), core::coreWorkClassRawValue(c)},
                                   {QStringLiteral("title"), core::coreWorkClassTitle(c)},
                                   {QStringLiteral("symbol"), core::coreWorkClassSymbol(c)},
                                   {QStringLiteral("tint"), core::coreWorkClassColorName(c)},
                                   {QStringLiteral("placeholder"), placeholder},
                                   {QStringLiteral("rows"), rows}});
    }
    return classes;
}

coreWork::SplitBar CoresPageModel::splitBar() const {
    // The busy figure comes from the monitor's samples and the split from workload_, two separate
    // measurements that coreWork::splitBar() reconciles by scaling to the larger. The width of 1
    // again yields fractions.
    return coreWork::splitBar(workload_, cores::busyCapacity(cores()),
                              core::CPUTopology::current().logicalCores, 1);
}

QString CoresPageModel::explanation() const {
    return cores::explanation(core::CPUTopology::current());
}
QString CoresPageModel::workClassExplanation() const { return cores::workClassExplanation(); }

} // namespace kestrova::overview
