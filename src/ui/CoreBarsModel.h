#pragma once

#include "ui/SeriesMorph.h"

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
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    QVariantList usagesList() const { return variantsFrom(usages()); }
    void setUsagesList(const QVariantList& v) { setUsages(doublesFrom(v)); }
    using QObject::QObject;

    QList<double> usages() const { return usages_; }
    void setUsages(const QList<double>& v);
    QVariantList clusters() const { return clusters_; }
    void setClusters(const QVariantList& v);
    double height() const { return height_; }
    void setHeight(double v);
    QVariantList groups() const;

signals:
    void changed();

private:
    QList<double> usages_;
    QVariantList clusters_;
    double height_ = 40;
};

} // namespace kestrova::ui
