#include "ui/CoreBarsModel.h"

#include "core/CoreLoadBand.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace kestrova::ui {

bool isEfficiencyCluster(const QString& name) { return overview::isEfficiencyClusterName(name); }

QString coreLoadBandName(bool efficiency, double load) {
    return overview::coreLoadBandRawValue(overview::classifyCoreLoad(efficiency, load));
}

QList<CoreBarsGroup> coreBarsGroups(const QList<double>& usages, const QList<CoreBarsCluster>& clusters,
                                    double height) {
    QList<CoreBarsGroup> groups;
    const bool named = clusters.size() >= 2;
    for (const auto& cluster : clusters) {
        CoreBarsGroup g{cluster.name, named, {}};
        const bool efficiency = isEfficiencyCluster(cluster.name);
        for (int core : cluster.cores) {
            if (core < 0 || core >= usages.size()) continue;
            const double raw = usages[core];
            const double u = std::isnan(raw) ? 0 : std::clamp(raw, 0.0, 100.0);
            CoreBar bar;
            bar.core = core;
            bar.cluster = cluster.name;
            bar.usage = u;
            // Whole pixels: a smaller change draws the same bar, so it starts no animation.
            bar.fillHeight = std::max(2.0, std::round(height * u / 100));
            const overview::CoreLoadBand band = overview::classifyCoreLoad(efficiency, u);
            bar.band = overview::coreLoadBandRawValue(band);
            bar.colorName = overview::coreLoadBandColorName(band);
            bar.tooltip = QStringLiteral("Core %1 (%2): %3%").arg(core).arg(cluster.name, QString::asprintf("%.0f", u));
            bar.accessibleName = QStringLiteral("Core %1, %2").arg(core).arg(cluster.name);
            bar.accessibleValue = QString::asprintf("%.1f%%", u);
            g.bars.append(bar);
        }
        if (!g.bars.isEmpty()) groups.append(g);
    }
    return groups;
}

void CoreBarsModel::setUsages(const QList<double>& v) {
    if (v == usages_) return;
    usages_ = v;
    emit changed();
}

void CoreBarsModel::setClusters(const QVariantList& v) {
    if (v == clusters_) return;
    clusters_ = v;
    emit changed();
}

void CoreBarsModel::setHeight(double v) {
    if (v == height_) return;
    height_ = v;
    emit changed();
}

QVariantList CoreBarsModel::groups() const {
    QList<CoreBarsCluster> clusters;
    for (const auto& c : clusters_) {
        const auto m = c.toMap();
        CoreBarsCluster cluster{m.value(QStringLiteral("name")).toString(), {}};
        for (const auto& n : m.value(QStringLiteral("cores")).toList()) cluster.cores.append(n.toInt());
        clusters.append(cluster);
    }
    QVariantList out;
    for (const auto& g : coreBarsGroups(usages_, clusters, height_)) {
        QVariantList bars;
        for (const auto& b : g.bars)
            bars.append(QVariantMap{{"core", b.core},           {"fillHeight", b.fillHeight},
                                    {"band", b.band},           {"colorName", b.colorName},
                                    {"tooltip", b.tooltip},     {"accessibleName", b.accessibleName},
                                    {"accessibleValue", b.accessibleValue}});
        out.append(QVariantMap{{"name", g.name}, {"showName", g.showName}, {"bars", bars}});
    }
    return out;
}

} // namespace kestrova::ui
