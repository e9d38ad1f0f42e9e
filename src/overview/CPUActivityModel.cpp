#include "overview/CPUActivityModel.h"

#include "overview/CPUActivityFigures.h"

#include <algorithm>

namespace kestrova::overview {

core::ResourceSnapshot CPUActivityModel::snapshot() const {
    return monitor() ? monitor()->snapshot() : core::ResourceSnapshot{};
}
QList<core::CoreSample> CPUActivityModel::cores() const {
    return monitor() ? monitor()->cores() : QList<core::CoreSample>{};
}
double CPUActivityModel::peak() const {
    return cpuActivity::peak(monitor() ? monitor()->cpuHistory() : QList<double>{});
}

int CPUActivityModel::rowSpacing() const { return cpuActivity::rowSpacing(density()); }
int CPUActivityModel::traceHeight() const { return cpuActivity::traceHeight(density()); }
double CPUActivityModel::fraction() const { return std::clamp(snapshot().totalCPU / 100, 0.0, 1.0); }
double CPUActivityModel::peakFraction() const { return std::clamp(peak() / 100, 0.0, 1.0); }
QString CPUActivityModel::loadText() const { return QString::asprintf("%.1f%%", snapshot().totalCPU); }
QString CPUActivityModel::loadTint() const { return cpuActivity::loadTintName(snapshot().totalCPU); }
QString CPUActivityModel::userText() const { return QString::asprintf("%.1f%%", snapshot().userCPU); }
QString CPUActivityModel::kernelText() const { return QString::asprintf("%.1f%%", snapshot().sysCPU); }
QString CPUActivityModel::peakText() const { return QString::asprintf("%.1f%%", peak()); }

QString CPUActivityModel::busyText() const {
    const auto list = cores();
    return QStringLiteral("%1/%2")
        .arg(cpuActivity::busyCores(list))
        .arg(cpuActivity::coreCount(list, CPUTopology::current()));
}

QVariantList CPUActivityModel::coreColumns() const {
    const QList<core::CoreSample> coreList = cores();
    const CPUTopology& topology = CPUTopology::current();
    QVariantList columns;
    for (const auto& cluster : topology.clusters) {
        QVariantList cells;
        for (int n : cluster.coreIndices) {
            const auto found = std::find_if(coreList.begin(), coreList.end(), [n](const auto& c) { return c.id == n; });
            const auto sample = found == coreList.end() ? std::nullopt : std::optional<core::CoreSample>(*found);
            const auto cell = cpuActivity::coreCell(sample, n, cluster, traceHeight());
            cells.append(QVariantMap{{QStringLiteral("barHeight"), cell.barHeight},
                                     {QStringLiteral("outlineOpacity"), cell.outlineOpacity},
                                     {QStringLiteral("tint"), cell.tintName},
                                     {QStringLiteral("tooltip"), cell.tooltip}});
        }
        const QString caption = cpuActivity::clusterCaption(topology, cluster);
        columns.append(QVariantMap{{QStringLiteral("level"), cluster.level},
                                   {QStringLiteral("cells"), cells},
                                   {QStringLiteral("caption"), caption},
                                   {QStringLiteral("captionTint"),
                                    caption == QLatin1String("E") ? QStringLiteral("efficiencyTint")
                                                                  : QStringLiteral("performanceTint")}});
    }
    return columns;
}

} // namespace kestrova::overview
