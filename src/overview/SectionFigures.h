#pragma once

#include "core/CoreSample.h"
#include "core/CoreWorkload.h"
#include "core/MemoryComposition.h"
#include "overview/CPUTopology.h"
#include "overview/MemoryCompositionBar.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// The figures, colours and texts of the CPU, Memory and Cores sections, derived here so tests see them;
// the views only draw what these return. Colours are theme property names ("cpuTint", "yellow", …).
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
int coreCount(const QList<core::CoreSample>& cores, const CPUTopology& topology);

struct CoreCell {
    double fraction = 0;
    double barHeight = 0;
    double outlineOpacity = 0.15;
    QString tintName;
    QString tooltip;
};
CoreCell coreCell(const std::optional<core::CoreSample>& sample, int index, const CPUTopology::Cluster& cluster,
                  double height);
// "E" or "P" under a cluster's column; empty with a single cluster.
QString clusterCaption(const CPUTopology& topology, const CPUTopology::Cluster& cluster);
} // namespace cpuActivity

namespace memoryActivity {
int rowSpacing(int density);
int traceHeight(int density);
struct Figures {
    quint64 inUse = 0, installed = 0, spokenFor = 0, free = 0;
};
// `usedBytes` is the sampler's memory in use (total − MemAvailable, as free, KDE and GNOME count it: the
// page cache is not in use); without a reading the composition's own sum stands in.
Figures figures(const core::MemoryComposition& c, std::optional<quint64> usedBytes = std::nullopt);
QString pressureTintName(qint64 level);
QString explanation(MemoryCompositionPart part);
QString headlineTooltip();
// "<bytes> · <share>" for a hovered part.
QString hoveredDetail(const core::MemoryComposition& c, MemoryCompositionPart part);
QString legendTooltip(MemoryCompositionPart part);
double swapFraction(quint64 used, quint64 total);
QString swapAllocatedText(quint64 total);
QString swapTooltip();
bool showsSwapSparkline(const QList<double>& history);
} // namespace memoryActivity

namespace coreWork {
QString coresText(double cores);
QString percentOfCoreText(double cores);

struct SplitBar {
    QList<double> classWidths; // performance, efficiency, unspecified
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
QString cacheLine(const CPUTopology::Cluster& cluster);
// The cluster card's title: the name followed by " cores", unless the name says so already (the one
// cluster of a processor without levels is named "Cores").
QString clusterCardTitle(const QString& name);
QString totalTintName(double totalCPU);
QString rowTooltip(const core::CoreSample& s);
// The three load bars' widths for a track of width W.
QList<double> segmentWidths(const core::CoreSample& s, double width);
bool showsUnspecified(const core::CoreWorkload& workload);
QString explanation(const CPUTopology& topology);
QString workClassExplanation();
} // namespace cores

// The same for QML, as one singleton.
class SectionFigures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SectionFigures(QObject* parent = nullptr) : QObject(parent) {}

    // CPU panel
    Q_INVOKABLE QVariantMap cpuPanel(QObject* monitor, int density) const;
    Q_INVOKABLE QVariantList reactorColumns(QObject* monitor, double height) const;
    // Memory panel
    Q_INVOKABLE QVariantMap memoryPanel(QObject* monitor, int density) const;
    Q_INVOKABLE QVariantList compositionParts(QObject* monitor, double barWidth, const QString& hovered) const;
    Q_INVOKABLE QString memoryPartExplanation(const QString& part) const;
    Q_INVOKABLE QString memoryHoverAfterLeave(const QString& hovered, const QString& left) const;
    Q_INVOKABLE QVariantMap pressureBadge(qint64 level) const;
    // Cores section
    Q_INVOKABLE QVariantMap coresPage(QObject* monitor, const QVariant& workload) const;
    Q_INVOKABLE QVariantMap splitBar(const QVariant& workload, double systemBusy, int capacity, double width) const;
    Q_INVOKABLE QVariantMap workList(const QVariant& workload, const QString& workClass, int limit) const;
    Q_INVOKABLE QVariantList coreSegments(const QVariantMap& core, double width) const;
    // Clean controls
    Q_INVOKABLE QString cleanStatusColor(QObject* cleaner) const;
    Q_INVOKABLE bool cleanStatusVisible(QObject* cleaner, bool showsStatus) const;
    // The popover's menu row: {text, color, hoverFill, enabled}.
    Q_INVOKABLE QVariantMap cleanMenuRow(QObject* cleaner, bool hovering) const;
};

} // namespace kestrova::overview

