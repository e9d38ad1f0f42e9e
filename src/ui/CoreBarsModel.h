#pragma once

#include "ui/SeriesMorph.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// One cluster of the processor as the caller's topology describes it (name and core numbers in order).
struct CoreBarsCluster {
    QString name;
    QList<int> cores;
    bool operator==(const CoreBarsCluster&) const = default;
};

struct CoreBar {
    int core = 0;
    QString cluster;
    double usage = 0;        // clamped into 0…100, NaN as 0
    double fillHeight = 0;   // never below 2, so an idle core still shows
    QString band;            // the core-load band's case name
    QString colorName;       // the Theme colour of the band
    QString tooltip;         // "Core 3 (Performance): 42%"
    QString accessibleName;  // "Core 3, Performance"
    QString accessibleValue; // "42.0%"
};

struct CoreBarsGroup {
    QString name;
    bool showName = false;   // only a processor of two or more clusters names them
    QList<CoreBar> bars;
};

// The per-core bars, grouped by cluster and coloured by load band. The topology lives above the kit, so
// the caller hands the clusters in; the grouping and banding rules are the same ones the core views use.
QList<CoreBarsGroup> coreBarsGroups(const QList<double>& usages, const QList<CoreBarsCluster>& clusters,
                                    double height);
// The band's raw name; the limits are the shared ones of core/CoreLoadBand.
QString coreLoadBandName(bool efficiency, double load);
bool isEfficiencyCluster(const QString& name);

class CoreBarsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList usages READ usagesList WRITE setUsagesList NOTIFY changed)
    // A list of {name, cores: [int]} from the processor topology.
    Q_PROPERTY(QVariantList clusters READ clusters WRITE setClusters NOTIFY changed)
    // The clusters that have a bar, each {name, showName, cores}: these move only with the topology (and
    // once, when the first usages arrive), not with every pass.
    Q_PROPERTY(QVariantList clusterGroups READ clusterGroups NOTIFY clusterGroupsChanged)
public:
    QVariantList usagesList() const { return variantsFrom(usages()); }
    void setUsagesList(const QVariantList& v) { setUsages(doublesFrom(v)); }
    using QObject::QObject;

    QList<double> usages() const { return usages_; }
    void setUsages(const QList<double>& v);
    QVariantList clusters() const { return clusters_; }
    void setClusters(const QVariantList& v);
    QVariantList clusterGroups() const { return clusterGroups_; }

signals:
    void changed();
    void clusterGroupsChanged();

private:
    QList<CoreBarsCluster> parsedClusters() const;
    void regroup();

    QList<double> usages_;
    QVariantList clusters_;
    QVariantList clusterGroups_;
};

// The bars of one cluster as typed roles, updated in place: a pass reports of each bar only the roles
// that read differently (its height in whole pixels, its colour, its texts).
class CoreBarRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList usages READ usagesList WRITE setUsagesList NOTIFY inputsChanged)
    Q_PROPERTY(QString cluster READ cluster WRITE setCluster NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList cores READ cores WRITE setCores NOTIFY inputsChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY inputsChanged)
public:
    enum Role { CoreRole = Qt::UserRole + 1, FillHeightRole, ColorNameRole, TooltipRole, AccessibleNameRole,
                AccessibleValueRole };
    using QAbstractListModel::QAbstractListModel;

    QVariantList usagesList() const { return variantsFrom(usages_); }
    void setUsagesList(const QVariantList& v);
    QString cluster() const { return cluster_; }
    void setCluster(const QString& v);
    QVariantList cores() const;
    void setCores(const QVariantList& v);
    double height() const { return height_; }
    void setHeight(double v);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void inputsChanged();

private:
    void rebuild();

    QList<double> usages_;
    QString cluster_;
    QList<int> cores_;
    double height_ = 40;
    QList<CoreBar> bars_;
};

} // namespace kestrova::ui
