#pragma once

#include "core/CoreSample.h"
#include "core/CoreWorkload.h"
#include "core/CPUTopology.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The Cores section's figures and texts: the work split by scheduling class, and the clusters and their cores.
namespace kestrova::overview {

namespace coreWork {
QString coresText(double cores);
QString percentOfCoreText(double cores);

struct SplitBar {
    Q_GADGET
    QML_VALUE_TYPE(coreWorkSplitBar)
    Q_PROPERTY(QList<double> classWidths MEMBER classWidths)
    Q_PROPERTY(QStringList classTints MEMBER classTints)
    Q_PROPERTY(double remainderWidth MEMBER remainderWidth)
    Q_PROPERTY(bool showsSystem MEMBER showsSystem)
    Q_PROPERTY(QStringList legend MEMBER legend)
    Q_PROPERTY(QString capacityText MEMBER capacityText)
    Q_PROPERTY(QString note MEMBER note)
public:
    QList<double> classWidths; // performance, efficiency, unspecified
    QStringList classTints;    // their theme colour names
    double remainderWidth = 0;
    double remainder = 0;
    bool showsSystem = false;  // the "System" label and the note
    QStringList legend;        // "Performance 1.25 cores", …, then "System …" when shown
    QString capacityText;
    QString note;
};
SplitBar splitBar(const core::CoreWorkload& workload, double systemBusy, int capacity, double width);
double listScale(const core::CoreWorkload& workload);
QString rowTooltip(const core::CoreWorkProcess& p);
} // namespace coreWork

namespace cores {
double clampedTotal(const core::CoreSample& s);
QList<core::CoreSample> coresOfCluster(const QList<core::CoreSample>& cores, int clusterPosition);
double clusterAverage(const QList<core::CoreSample>& cores, int clusterPosition);
// Cores at 20 % or more before the cap.
int busyCores(const QList<core::CoreSample>& cores);
double busyCapacity(const QList<core::CoreSample>& cores);
QString cacheLine(const core::CPUTopology::Cluster& cluster);
// The cluster card's title: the name followed by " cores", whatever the name (the one cluster of a
// processor without levels, named "Cores", reads "Cores cores").
QString clusterCardTitle(const QString& name);
QString totalTintName(double totalCPU);
QString rowTooltip(const core::CoreSample& s);
// The three load bars' widths for a track of width W.
QList<double> segmentWidths(const core::CoreSample& s, double width);
bool showsUnspecified(const core::CoreWorkload& workload);
QString explanation(const core::CPUTopology& topology);
QString workClassExplanation();
} // namespace cores

} // namespace kestrova::overview
