/*
 * Turns per-core usages and a cluster list into bars with heights, colours and texts.
 * coreBarsGroups does this work for both models. CoreBarsModel keeps just the grouping, which
 * changes rarely, while CoreBarRows holds one cluster's bars and compares each new set with the
 * old, so that views hear of the rows and roles that differ.
 */
#include "ui/CoreBarsModel.h"

#include "core/CoreLoadBand.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace kestrova::ui {

bool isEfficiencyCluster(const QString& name) {
    return core::isEfficiencyClusterName(name);
}

QString coreLoadBandName(bool efficiency, double load) {
    return core::coreLoadBandRawValue(core::classifyCoreLoad(efficiency, load));
}

// Bars keep the order of the clusters and of the cores within them. With a height of 40, a usage
// of 42 gives 16.8 and so a bar of 17; a usage of 0 still gets 2.
QList<CoreBarsGroup> coreBarsGroups(const QList<double>& usages, const QList<CoreBarsCluster>& clusters,
                                    double height) {
    QList<CoreBarsGroup> groups;
    // Counts the clusters handed in, including those that end up without a bar and are dropped
    // below.
    const bool named = clusters.size() >= 2;
    for (const auto& cluster : clusters) {
        CoreBarsGroup g{cluster.name, named, {}};
        const bool efficiency = isEfficiencyCluster(cluster.name);
        for (int core : cluster.cores) {
            // The topology may list cores that have no usage reading yet; they get no bar.
            if (core < 0 || core >= usages.size()) continue;
            const double raw = usages[core];
            // NaN is caught first because clamp would let it through to the height and the texts.
            const double u = std::isnan(raw) ? 0 : std::clamp(raw, 0.0, 100.0);
            CoreBar bar;
            bar.core = core;
            bar.cluster = cluster.name;
            bar.usage = u;
            // Whole pixels: a smaller change draws the same bar, so it starts no animation.
            bar.fillHeight = std::max(2.0, std::round(height * u / 100));
            const core::CoreLoadBand band = core::classifyCoreLoad(efficiency, u);
            bar.band = core::coreLoadBandRawValue(band);
            bar.colorName = core::coreLoadBandColorName(band);
            bar.tooltip = QStringLiteral("Core %1 (%2): %3%").arg(core).arg(cluster.name, QString::asprintf("%.0f", u));
            bar.accessibleName = QStringLiteral("Core %1, %2").arg(core).arg(cluster.name);
            bar.accessibleValue = QString::asprintf("%.1f%%", u);
            g.bars.append(bar);
        }
        // Before the first usages arrive every cluster is empty, so the result has no groups at
        // all.
        if (!g.bars.isEmpty()) groups.append(g);
    }
    return groups;
}

void CoreBarsModel::setUsages(const QList<double>& v) {
    if (v == usages_) return;
    // Must be read before the new list is stored. The grouping depends on which core numbers have
    // a reading, not on the readings, so only a new count calls for regroup.
    const bool resized = v.size() != usages_.size();
    usages_ = v;
    if (resized) regroup();
    emit changed();
}

void CoreBarsModel::setClusters(const QVariantList& v) {
    if (v == clusters_) return;
    clusters_ = v;
    regroup();
    emit changed();
}

QList<CoreBarsCluster> CoreBarsModel::parsedClusters() const {
    QList<CoreBarsCluster> clusters;
    for (const auto& c : clusters_) {
        const auto m = c.toMap();
        CoreBarsCluster cluster{m.value(QStringLiteral("name")).toString(), {}};
        for (const auto& n : m.value(QStringLiteral("cores")).toList()) cluster.cores.append(n.toInt());
        clusters.append(cluster);
    }
    return clusters;
}

void CoreBarsModel::regroup() {
    // The clusters as the bars group them, without the bars: a height of 0 draws nothing.
    QVariantList out;
    // Going through coreBarsGroups keeps the same cores and clusters that the bars themselves
    // would have.
    for (const auto& group : coreBarsGroups(usages_, parsedClusters(), 0)) {
        QVariantList cores;
        for (const auto& bar : group.bars) cores.append(bar.core);
        out.append(QVariantMap{{"name", group.name}, {"showName", group.showName}, {"cores", cores}});
    }
    // An unchanged grouping stays silent, so views bound to it need not rebuild their clusters
    // when the core count changes without effect.
    if (out == clusterGroups_) return;
    clusterGroups_ = out;
    emit clusterGroupsChanged();
}

void CoreBarRows::setUsagesList(const QVariantList& v) {
    const QList<double> next = doublesFrom(v);
    if (next == usages_) return;
    usages_ = next;
    rebuild();
}

void CoreBarRows::setCluster(const QString& v) {
    if (v == cluster_) return;
    cluster_ = v;
    rebuild();
}

QVariantList CoreBarRows::cores() const {
    QVariantList out;
    for (int core : cores_) out.append(core);
    return out;
}

void CoreBarRows::setCores(const QVariantList& v) {
    QList<int> next;
    for (const auto& n : v) next.append(n.toInt());
    if (next == cores_) return;
    cores_ = next;
    rebuild();
}

void CoreBarRows::setHeight(double v) {
    if (v == height_) return;
    height_ = v;
    rebuild();
}

// Each input setter ends here. Rows are matched by position, not by core number: the shared rows
// are updated first, then the tail grows or shrinks to the new length.
void CoreBarRows::rebuild() {
    emit inputsChanged();
    const auto groups = coreBarsGroups(usages_, {{cluster_, cores_}}, height_);
    // One cluster goes in, so at most one group comes out, and none when no core of it has a
    // reading.
    const QList<CoreBar> next = groups.isEmpty() ? QList<CoreBar>{} : groups.first().bars;
    const int shared = int(std::min(bars_.size(), next.size()));
    for (int i = 0; i < shared; ++i) {
        const CoreBar& held = bars_[i];
        const CoreBar& bar = next[i];
        QList<int> roles;
        if (held.core != bar.core) roles << CoreRole;
        if (held.fillHeight != bar.fillHeight) roles << FillHeightRole;
        if (held.colorName != bar.colorName) roles << ColorNameRole;
        if (held.tooltip != bar.tooltip) roles << TooltipRole;
        if (held.accessibleName != bar.accessibleName) roles << AccessibleNameRole;
        if (held.accessibleValue != bar.accessibleValue) roles << AccessibleValueRole;
        // The row is stored before the signal, since views call data() while handling it and must
        // read the new values.
        bars_[i] = bar;
        if (!roles.isEmpty()) emit dataChanged(index(i), index(i), roles);
    }
    if (next.size() > bars_.size()) {
        // The last row number is inclusive: growing from 4 bars to 6 inserts rows 4 to 5. The list
        // itself may change only between the begin and end calls.
        beginInsertRows({}, int(bars_.size()), int(next.size()) - 1);
        bars_.append(next.mid(bars_.size()));
        endInsertRows();
    } else if (next.size() < bars_.size()) {
        beginRemoveRows({}, int(next.size()), int(bars_.size()) - 1);
        bars_.resize(next.size());
        endRemoveRows();
    }
}

// The list is flat, so a row has no children.
int CoreBarRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(bars_.size()); }

QVariant CoreBarRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CoreBar& bar = bars_.at(index.row());
    switch (role) {
    case CoreRole: return bar.core;
    case FillHeightRole: return bar.fillHeight;
    case ColorNameRole: return bar.colorName;
    case TooltipRole: return bar.tooltip;
    case AccessibleNameRole: return bar.accessibleName;
    case AccessibleValueRole: return bar.accessibleValue;
    }
    return {};
}

// QML delegates bind to these names, so renaming one breaks the views that use it.
QHash<int, QByteArray> CoreBarRows::roleNames() const {
    return {{CoreRole, "core"},       {FillHeightRole, "fillHeight"},         {ColorNameRole, "colorName"},
            {TooltipRole, "tooltip"}, {AccessibleNameRole, "accessibleName"}, {AccessibleValueRole, "accessibleValue"}};
}

} // namespace kestrova::ui
