/*
 * Turns monitor samples, work figures and the cleaner's phase into the texts, tint names and sizes
 * that the QML sections show. Free functions grouped by panel do the arithmetic and the wording;
 * the SectionFigures methods at the end cast the QObject they are given, read its samples, call
 * those functions and pack the results under string keys. When the cast fails they go on with
 * empty values, so the returned maps keep their keys. Nothing is stored between calls, so the view
 * has to call again to see newer samples. A core's row leaves through coresPage() and comes back
 * through coreSegments().
 */
#include "overview/SectionFigures.h"

#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "overview/coreload/CoreLoadBand.h"
#include "overview/MemoryCleanControls.h"
#include "overview/MemoryCleaner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::overview {
namespace {

// Density 0 and anything below it is compact, 1 is cozy, and 2 or more is comfortable, so an
// out-of-range setting still gets a usable size.
int byDensity(int density, int compact, int cozy, int comfortable) {
    return density <= 0 ? compact : density == 1 ? cozy : comfortable;
}

QString share(quint64 bytes, quint64 total) {
    // Without a total there is no share to state, so a dash stands in for a division by zero.
    if (total == 0) return QStringLiteral("—");
    // Both counts become double before the division; in whole numbers 3 GiB of 8 GiB would give 0
    // instead of 37.5%.
    return QString::asprintf("%.1f%%", double(bytes) / double(total) * 100.0);
}

// The keys must stay the same as those coreFromMap() reads, because coresPage() hands this map to
// QML and coreSegments() gets it back.
QVariantMap coreMap(const core::CoreSample& s) {
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("clusterIndex"), s.clusterIndex},
            {QStringLiteral("userPercent"), s.userPercent},
            {QStringLiteral("systemPercent"), s.systemPercent},
            {QStringLiteral("nicePercent"), s.nicePercent}};
}

// A missing key yields an invalid QVariant, which converts to 0, so an incomplete map gives an
// idle core and not an error. Keys that coresPage() adds to the row, such as the history, are
// ignored here.
core::CoreSample coreFromMap(const QVariantMap& m) {
    core::CoreSample s;
    s.id = m.value(QStringLiteral("id")).toLongLong();
    s.clusterIndex = m.value(QStringLiteral("clusterIndex")).toLongLong();
    s.userPercent = m.value(QStringLiteral("userPercent")).toDouble();
    s.systemPercent = m.value(QStringLiteral("systemPercent")).toDouble();
    s.nicePercent = m.value(QStringLiteral("nicePercent")).toDouble();
    return s;
}

// QML may pass a value that holds no workload; that becomes a default-constructed one, so callers
// need no check of their own.
core::CoreWorkload workloadOf(const QVariant& v) {
    return v.canConvert<core::CoreWorkload>() ? v.value<core::CoreWorkload>() : core::CoreWorkload{};
}

// qobject_cast gives null both for a null object and for an object of another class, so the
// callers' single null test covers the two cases.
core::SystemMonitor* asMonitor(QObject* o) { return qobject_cast<core::SystemMonitor*>(o); }

} // namespace

// ---- CPU activity panel ----------------------------------------------------------------------------

namespace cpuActivity {

int rowSpacing(int density) { return byDensity(density, 8, 10, 12); }
int traceHeight(int density) { return byDensity(density, 60, 76, 92); }

// A limit belongs to the colour above it: 59.9 keeps the CPU tint, 60 is yellow and 85 is red.
// cores::totalTintName() has limits of its own, so a load of 82 is yellow here and red there.
QString loadTintName(double totalCPU) {
    if (totalCPU < 60) return QStringLiteral("cpuTint");
    if (totalCPU < 85) return QStringLiteral("yellow");
    return QStringLiteral("red"); // also a value that is not a number
}

double peak(const QList<double>& history) {
    // On an empty list max_element returns end(), which must not be dereferenced, hence the 0 for
    // a history without samples.
    return history.isEmpty() ? 0 : *std::max_element(history.begin(), history.end());
}

// The three shares can add up to a little over 100, so the sum is capped. The cores section uses
// the same cap through clampedTotal().
double coreLoad(const core::CoreSample& s) { return std::min(100.0, s.userPercent + s.systemPercent + s.nicePercent); }

int busyCores(const QList<core::CoreSample>& cores) {
    // The limit is inclusive: 12 user, 6 system and 2 nice make 20, and the core counts as busy.
    return int(std::count_if(cores.begin(), cores.end(), [](const auto& c) { return coreLoad(c) >= 20; }));
}

// Before the first sample the topology supplies the count, so an eight-core computer reads "0/8"
// and not "0/0".
int coreCount(const QList<core::CoreSample>& cores, const CPUTopology& topology) {
    return cores.isEmpty() ? topology.logicalCores : int(cores.size());
}

// Builds one core's cell from the uncapped sum of its shares. Three cases run through the bar and
// the outline: no sample or no load, a sum over 100, and the range between. With a sum of 40 and a
// height of 50, fraction is 0.4, the bar is 20 high and the outline opacity is 0.15 + 0.55 * 0.4 =
// 0.37.
CoreCell coreCell(const std::optional<core::CoreSample>& sample, int index, const CPUTopology::Cluster& cluster,
                  double height) {
    CoreCell cell;
    const double sum = sample ? sample->userPercent + sample->systemPercent + sample->nicePercent : 0;
    const double load = std::min(100.0, sum);
    if (sample && sum > 100) cell.fraction = 1;
    else if (sample && sum > 0) cell.fraction = std::min(1.0, sum / 100);
    if (!sample || sum <= 0) cell.barHeight = 0;
    else if (sum > 100) cell.barHeight = height;
    else cell.barHeight = std::max(2.0, height * cell.fraction); // a busy core never shows less than 2 points
    // The outline brightens with the load from 0.15 to 0.7. At exactly 100 the ramp gives 0.15 +
    // 0.55 = 0.7, the same as the branch for sums over 100, so there is no jump between them.
    if (!sample || sum <= 0) cell.outlineOpacity = 0.15;
    else if (sum > 100) cell.outlineOpacity = 0.7;
    else cell.outlineOpacity = 0.15 + 0.55 * cell.fraction;
    // The band depends on the kind of cluster as well as on the load, and a core without a sample
    // is classified as load 0.
    cell.tintName = coreLoadBandColorName(classifyCoreLoad(cluster.isEfficiency(), load));
    // A missing sample and an idle core draw the same empty bar, so the tooltip is what tells them
    // apart. The busy figure is the capped one while its parts are not: 70 user and 40 system read
    // "100.0% busy".
    if (!sample)
        cell.tooltip = QStringLiteral("Core %1 (%2) — waiting for the first sample").arg(index).arg(cluster.name);
    else
        cell.tooltip = QStringLiteral("Core %1 (%2) — ").arg(index).arg(cluster.name) +
                       QString::asprintf("%.1f%% busy: %.1f%% user, %.1f%% system, %.1f%% nice", load,
                                         sample->userPercent, sample->systemPercent, sample->nicePercent);
    return cell;
}

QString clusterCaption(const CPUTopology& topology, const CPUTopology::Cluster& cluster) {
    // With a single cluster there is nothing to tell apart, so the caption stays empty.
    // reactorColumns() compares the caption with "E" to choose its tint, so a change of letter has
    // to be made there too.
    if (topology.clusters.size() < 2) return {};
    return cluster.isEfficiency() ? QStringLiteral("E") : QStringLiteral("P");
}

} // namespace cpuActivity

// ---- Memory activity panel -------------------------------------------------------------------------

namespace memoryActivity {

int rowSpacing(int density) { return byDensity(density, 8, 10, 12); }
int traceHeight(int density) { return byDensity(density, 54, 70, 86); }

Figures figures(const core::MemoryComposition& c, std::optional<quint64> usedBytes) {
    Figures f;
    // Cached files and free memory stay out of this sum: 4 GiB of apps, 2 GiB wired and 1 GiB
    // compressed give 7 GiB spoken for.
    f.spokenFor = c.appBytes + c.wiredBytes + c.compressedBytes;
    f.inUse = usedBytes ? *usedBytes : f.spokenFor + c.cachedFilesBytes;
    f.installed = c.totalBytes;
    f.free = c.availableBytes;
    return f;
}

// Levels 2 and 3 are both yellow and 4 or more is red; 1, 0 and negative levels keep the panel's
// own tint.
QString pressureTintName(qint64 level) {
    if (level > 3) return QStringLiteral("red");
    if (level >= 2) return QStringLiteral("yellow");
    return QStringLiteral("memoryTint");
}

QString explanation(MemoryCompositionPart part) {
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new part that lacks a text. The empty return below covers values outside the
    // enumeration.
    switch (part) {
    case MemoryCompositionPart::app:
        return QStringLiteral("Memory apps allocated with no file behind it. Freeing it means compressing or "
                              "swapping, so this is the part that drives memory pressure.");
    case MemoryCompositionPart::wired:
        return QStringLiteral("Held by the kernel and drivers, and cannot be paged out. It grows with what your "
                              "computer is doing, not with what you can close.");
    case MemoryCompositionPart::compressed:
        return QStringLiteral("Squeezed rather than written to disk. Still in RAM and far cheaper than swap — a "
                              "large figure here is the system coping well, not failing.");
    case MemoryCompositionPart::cachedFiles:
        return QStringLiteral("Recently read files kept in RAM to save reading them again. Not counted as in use: "
                              "Linux releases them the moment anything needs it, so Kestrova's figure and System "
                              "Monitor's both leave them out.");
    case MemoryCompositionPart::free:
        return QStringLiteral("Not held by anything. Linux deliberately keeps this small — unused RAM does no work.");
    }
    return {};
}

QString headlineTooltip() {
    return QStringLiteral("\"Memory in use\" is the figure System Monitor calls Memory Used; \"Spoken for\" is what "
                          "apps, the kernel and compression hold. Neither counts cached files, which Linux releases "
                          "on demand.");
}

// Joins the size and the share of the total, so 2 GiB of 8 GiB ends in "25.0%". While the total is
// still 0, share() supplies the dash.
QString hoveredDetail(const core::MemoryComposition& c, MemoryCompositionPart part) {
    const quint64 bytes = memoryPartBytes(c, part);
    return core::formatMemoryBytes(bytes) + QStringLiteral(" · ") + share(bytes, c.totalBytes);
}

QString legendTooltip(MemoryCompositionPart part) {
    return memoryPartTitle(part) + QStringLiteral(" — ") + explanation(part);
}

double swapFraction(quint64 used, quint64 total) {
    // A computer without swap has a total of 0; returning early keeps the division from giving a
    // value that is not a number.
    if (total == 0) return 0;
    return std::min(1.0, double(used) / double(total));
}

QString swapAllocatedText(quint64 total) {
    if (total > 0) return QStringLiteral("of ") + core::formatMemoryBytes(total) + QStringLiteral(" allocated");
    return QStringLiteral("Linux has allocated no swap");
}

QString swapTooltip() {
    // Linux swaps to fixed swap areas, so the allocated figure is a real ceiling here.
    return QStringLiteral("Memory written out to disk. Linux writes it to the swap areas set up on this computer, "
                          "and the allocated figure is their whole size.");
}

bool showsSwapSparkline(const QList<double>& history) {
    // One sample above 1024 anywhere in the history is enough, and exactly 1024 is not.
    // memoryPanel() holds the current rate to the same limit, so the sparkline can stay visible
    // after the rate itself is hidden.
    return std::any_of(history.begin(), history.end(), [](double v) { return v > 1024; });
}

} // namespace memoryActivity

// ---- Core work -------------------------------------------------------------------------------------

namespace coreWork {

QString coresText(double x) {
    // The negated test sends zero, negative values and values that are not a number to "0 cores".
    // Above it the precision follows the size: 0.005 reads "<0.01 cores", 2.5 reads "2.50 cores"
    // and 12.34 reads "12.3 cores".
    if (!(x > 0.0001)) return QStringLiteral("0 cores");
    if (x < 0.01) return QStringLiteral("<0.01 cores");
    if (x < 10) return QString::asprintf("%.2f cores", x);
    return QString::asprintf("%.1f cores", x);
}

// The input is in cores, so the result may pass 100: 0.034 gives "3.40%" and 1.5 gives "150%".
QString percentOfCoreText(double x) {
    const double p = x * 100;
    // Half of the last printed digit is the cutoff, so a smaller share reads "0%" and not "0.00%".
    if (!(p > 0.005)) return QStringLiteral("0%");
    if (p < 10) return QString::asprintf("%.2f%%", p);
    return QString::asprintf("%.0f%%", p);
}

// Divides the bar between the work classes and the CPU time that no listed process explains.
// systemBusy must be in cores, the unit of the workload, since the two are subtracted. With
// systemBusy 3, performance 1.5, efficiency 0.5 and a width of 300, the remainder is 1, the
// denominator is 3, and the widths are 150, 50 and 0 for the classes and 100 for the remainder.
SplitBar splitBar(const core::CoreWorkload& w, double systemBusy, int capacity, double width) {
    SplitBar bar;
    const double apps = w.performance + w.efficiency + w.unspecified;
    // Before the first work pass nothing is attributed yet, so no remainder can be called "System".
    bar.remainder = w.hasSample ? systemBusy - apps : 0;
    // The two readings can disagree, and apps may exceed systemBusy; taking the larger keeps the
    // class widths together within the bar. With 4 cores of apps against 3 busy, the denominator
    // is 4 and the remainder of -1 gets no width. The floor of 0.001 prevents a division by zero
    // when nothing runs.
    const double denominator = std::max({systemBusy, apps, 0.001});
    // A class without load still appends a width of 0 and a legend entry.
    // SectionFigures::splitBar() lists the tints in this same class order, so skipping an entry
    // here would pair widths with the wrong colours.
    for (auto c : core::allCoreWorkClasses) {
        const double v = w.value(c);
        bar.classWidths.append(v > 0 ? width * std::min(1.0, v / denominator) : 0);
        bar.legend.append(core::coreWorkClassTitle(c) + QLatin1Char(' ') + coresText(v));
    }
    bar.remainderWidth = bar.remainder > 0 ? width * std::min(1.0, bar.remainder / denominator) : 0;
    // The legend and the note need more than 0.01 cores, while the width above needs only a
    // positive remainder, so a sliver too small to name may still be drawn.
    bar.showsSystem = bar.remainder > 0.01;
    if (bar.showsSystem) {
        bar.legend.append(QStringLiteral("System ") + coresText(bar.remainder));
        // Our work lists count only the user's own processes; the rest is root, system accounts and the kernel.
        bar.note = QStringLiteral("\"System\" is CPU the per-core meters can see but none of your processes "
                                  "accounts for: the lists count only processes you own, and %1 processes here "
                                  "belong to root or a system account — the display server and the kernel among "
                                  "them.")
                       .arg(w.restrictedCount);
    }
    // The capacity appears only in this text; the widths are relative to the busy time and not to
    // the number of cores.
    bar.capacityText = QStringLiteral("of %1 cores").arg(capacity);
    return bar;
}

double listScale(const core::CoreWorkload& w) {
    double scale = 0.05;
    for (const auto& p : w.processes) scale = std::max({scale, p.performance, p.efficiency, p.unspecified});
    return scale;
}

QString rowTooltip(const core::CoreWorkProcess& p) {
    // The name is joined with + and not passed through arg() or asprintf, so a percent sign in a
    // process name is shown as it is.
    return p.name + QStringLiteral(" (pid %1) — ").arg(p.id) +
           QString::asprintf("%.2f cores Performance, %.2f Efficiency, %.2f unspecified", p.performance,
                             p.efficiency, p.unspecified);
}

} // namespace coreWork

// ---- Cores section ---------------------------------------------------------------------------------

namespace cores {

double clampedTotal(const core::CoreSample& s) { return cpuActivity::coreLoad(s); }

// position is an index into the topology's clusters and is matched with the clusterIndex that the
// sample carries. The cores keep their order from the input, and a cluster without samples gives
// an empty list.
QList<core::CoreSample> coresOfCluster(const QList<core::CoreSample>& all, int position) {
    QList<core::CoreSample> out;
    for (const auto& c : all)
        if (c.clusterIndex == position) out.append(c);
    return out;
}

// The mean is taken over capped loads, so one core reading over 100 cannot lift it: loads of 100,
// 50 and 0 average 50. A cluster without samples counts as 0, which also avoids dividing by its
// size.
double clusterAverage(const QList<core::CoreSample>& all, int position) {
    const auto mine = coresOfCluster(all, position);
    if (mine.isEmpty()) return 0;
    double sum = 0;
    for (const auto& c : mine) sum += clampedTotal(c);
    return sum / double(mine.size());
}

// The sum is not capped here, but a cap at 100 cannot change a comparison with 20, so the count
// agrees with cpuActivity::busyCores().
int busyCores(const QList<core::CoreSample>& all) {
    return int(std::count_if(all.begin(), all.end(), [](const auto& c) {
        return c.userPercent + c.systemPercent + c.nicePercent >= 20;
    }));
}

double busyCapacity(const QList<core::CoreSample>& all) {
    double sum = 0;
    for (const auto& c : all) sum += clampedTotal(c);
    return sum / 100;
}

QString clusterCardTitle(const QString& name) {
    // A name that already ends in "cores", in upper or lower case, is kept, so "Efficiency Cores"
    // does not become "Efficiency Cores cores".
    if (name.endsWith(QLatin1String("cores"), Qt::CaseInsensitive)) return name;
    return name + QStringLiteral(" cores");
}

QString cacheLine(const CPUTopology::Cluster& cluster) {
    const auto n = cluster.coreIndices.size();
    QStringList parts{QStringLiteral("%1 cores").arg(n)};
    // A size of 0 means that no L2 figure is known, so that part is left out of the line. The cap
    // keeps the unsigned size within the range of a signed 64-bit number.
    if (cluster.l2CacheBytes != 0) {
        const quint64 cap = quint64(std::numeric_limits<qint64>::max());
        parts.append(core::formatBytes(std::min(cluster.l2CacheBytes, cap)) + QStringLiteral(" L2"));
    }
    // The blocks are mentioned only when the cluster has more than one: 8 cores with 4 per cache
    // read "2 blocks of 4", while 4 with 4 add nothing. Testing for more than 0 first also
    // protects the division.
    if (cluster.coresPerL2 > 0 && cluster.coresPerL2 < n)
        parts.append(QStringLiteral("%1 blocks of %2").arg(n / cluster.coresPerL2).arg(cluster.coresPerL2));
    return parts.join(QStringLiteral(" · "));
}

// A total that is not a number fails both comparisons and ends up red, as it does in
// loadTintName().
QString totalTintName(double totalCPU) {
    if (totalCPU < 50) return QStringLiteral("blue");
    if (totalCPU < 80) return QStringLiteral("yellow");
    return QStringLiteral("red");
}

QString rowTooltip(const core::CoreSample& s) {
    const double total = s.userPercent + s.systemPercent + s.nicePercent;
    // Shares that add up to more than 100 would make the idle time negative, so it is held at 0: a
    // total of 104 reads "0.0% idle".
    const double idle = total <= 100 ? 100 - total : 0;
    return QStringLiteral("Core %1 — ").arg(s.id) +
           QString::asprintf("%.1f%% user, %.1f%% system, %.1f%% nice, %.1f%% idle", s.userPercent, s.systemPercent,
                             s.nicePercent, idle);
}

// The widths come in the order user, system, nice. Shares of 30, 15 and 5 at a width of 200 give
// 60, 30 and 10, and a negative share or width gives 0.
QList<double> segmentWidths(const core::CoreSample& s, double width) {
    QList<double> out;
    for (double v : {s.userPercent, s.systemPercent, s.nicePercent})
        out.append(std::max(0.0, std::min(100.0, v) * width / 100));
    return out;
}

// The limit equals the one splitBar() uses for its "System" entry, so traces below a hundredth of
// a core do not bring up a list of their own.
bool showsUnspecified(const core::CoreWorkload& w) { return w.unspecified > 0.01; }

QString explanation(const CPUTopology& topology) {
    if (topology.hasSeveralClusters())
        return QStringLiteral(
            "These cores are not interchangeable. Linux weighs each task's load against the capacity the "
            "processor reports for every core: a task goes to a core with room for it, and where the platform "
            "describes its energy use, light work stays on the smaller cores. Priority does not choose the core, "
            "so Efficiency cores busy while Performance cores idle, or the reverse, is the scheduler doing its "
            "job, not a problem. Core numbering follows the kernel's own order.");
    return QStringLiteral("This computer reports a single homogeneous core cluster, so every core is equivalent and "
                          "load should spread evenly across them.");
}

QString workClassExplanation() {
    return QStringLiteral(
        "The process lists group CPU time by the scheduling class each process asked for — its policy and nice "
        "value, which is what the scheduler weighs when it places work. Treat it as what a process asked the "
        "cores for, which is what you can act on, rather than a reading of which core it landed on.");
}

} // namespace cores

// ---- QML bridge ------------------------------------------------------------------------------------

QVariantMap SectionFigures::cpuPanel(QObject* monitorObject, int density) const {
    // The snapshot and the core list are read once and used for all figures below, so the text,
    // the tint and the fraction describe the same sample. The fractions are clamped to 0 and 1 but
    // the texts are not: a total of 103 fills the gauge and reads "103.0%".
    const auto* m = asMonitor(monitorObject);
    const core::ResourceSnapshot s = m ? m->snapshot() : core::ResourceSnapshot{};
    const QList<core::CoreSample> coreList = m ? m->cores() : QList<core::CoreSample>{};
    const double peakValue = cpuActivity::peak(m ? m->cpuHistory() : QList<double>{});
    return {{QStringLiteral("rowSpacing"), cpuActivity::rowSpacing(density)},
            {QStringLiteral("traceHeight"), cpuActivity::traceHeight(density)},
            {QStringLiteral("fraction"), std::clamp(s.totalCPU / 100, 0.0, 1.0)},
            {QStringLiteral("peakFraction"), std::clamp(peakValue / 100, 0.0, 1.0)},
            {QStringLiteral("loadText"), QString::asprintf("%.1f%%", s.totalCPU)},
            {QStringLiteral("loadTint"), cpuActivity::loadTintName(s.totalCPU)},
            {QStringLiteral("userText"), QString::asprintf("%.1f%%", s.userCPU)},
            {QStringLiteral("kernelText"), QString::asprintf("%.1f%%", s.sysCPU)},
            {QStringLiteral("peakText"), QString::asprintf("%.1f%%", peakValue)},
            {QStringLiteral("busyText"), QStringLiteral("%1/%2")
                                             .arg(cpuActivity::busyCores(coreList))
                                             .arg(cpuActivity::coreCount(coreList, CPUTopology::current()))}};
}

QVariantList SectionFigures::reactorColumns(QObject* monitorObject, double height) const {
    const auto* m = asMonitor(monitorObject);
    const QList<core::CoreSample> coreList = m ? m->cores() : QList<core::CoreSample>{};
    const CPUTopology& topology = CPUTopology::current();
    QVariantList columns;
    // The columns follow the topology and not the samples, so cores have their cells before the
    // first sample arrives and the layout does not shift when it does.
    for (const auto& cluster : topology.clusters) {
        QVariantList cells;
        for (int n : cluster.coreIndices) {
            // Samples are found by id, because their position in the list need not be the core
            // number. The optional starts empty for each core, so one without a match gets the
            // waiting tooltip and not its neighbour's figures.
            std::optional<core::CoreSample> sample;
            for (const auto& c : coreList)
                if (c.id == n) {
                    sample = c;
                    break;
                }
            const auto cell = cpuActivity::coreCell(sample, n, cluster, height);
            cells.append(QVariantMap{{QStringLiteral("barHeight"), cell.barHeight},
                                     {QStringLiteral("outlineOpacity"), cell.outlineOpacity},
                                     {QStringLiteral("tint"), cell.tintName},
                                     {QStringLiteral("tooltip"), cell.tooltip}});
        }
        // The caption also decides the tint below, so with a single cluster the empty caption
        // takes the performance tint.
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

QVariantMap SectionFigures::memoryPanel(QObject* monitorObject, int density) const {
    const auto* m = asMonitor(monitorObject);
    const core::MemoryComposition c = m ? m->memoryComposition() : core::MemoryComposition{};
    const core::ResourceSnapshot s = m ? m->snapshot() : core::ResourceSnapshot{};
    // A total of 0 marks a snapshot without memory figures. Passing nullopt then keeps its used
    // figure from being shown as a real measurement.
    const auto f = memoryActivity::figures(
        c, s.totalMemoryBytes > 0 ? std::optional<quint64>(s.usedMemoryBytes) : std::nullopt);
    // The same reading feeds the visibility test and the text, so the two cannot disagree within
    // one map.
    const double swapRate = m ? m->swapOutRate() : 0;
    return {{QStringLiteral("rowSpacing"), memoryActivity::rowSpacing(density)},
            {QStringLiteral("traceHeight"), memoryActivity::traceHeight(density)},
            {QStringLiteral("inUseText"), core::formatMemoryBytes(f.inUse)},
            {QStringLiteral("installedText"), core::formatMemoryBytes(f.installed)},
            {QStringLiteral("spokenForText"), core::formatMemoryBytes(f.spokenFor)},
            {QStringLiteral("freeText"), core::formatMemoryBytes(f.free)},
            {QStringLiteral("pressureLevel"), s.pressureLevel},
            {QStringLiteral("pressureTint"), memoryActivity::pressureTintName(s.pressureLevel)},
            {QStringLiteral("headlineTooltip"), memoryActivity::headlineTooltip()},
            {QStringLiteral("summary"), memoryCompositionSummary(c)},
            {QStringLiteral("swapFraction"), memoryActivity::swapFraction(s.swapUsedBytes, s.swapTotalBytes)},
            {QStringLiteral("swapUsedText"), core::formatMemoryBytes(s.swapUsedBytes)},
            {QStringLiteral("swapUsed"), s.swapUsedBytes > 0},
            {QStringLiteral("swapAllocatedText"), memoryActivity::swapAllocatedText(s.swapTotalBytes)},
            {QStringLiteral("swapTooltip"), memoryActivity::swapTooltip()},
            {QStringLiteral("showsSwapRate"), swapRate > 1024},
            {QStringLiteral("swapRateText"), core::formatByteRate(swapRate)},
            {QStringLiteral("showsSwapSparkline"),
             memoryActivity::showsSwapSparkline(m ? m->swapOutHistory() : QList<double>{})}};
}

QVariantList SectionFigures::compositionParts(QObject* monitorObject, double barWidth, const QString& hovered) const {
    const auto* m = asMonitor(monitorObject);
    const core::MemoryComposition c = m ? m->memoryComposition() : core::MemoryComposition{};
    // The name is resolved once before the loop. Text that matches no part means that nothing is
    // hovered.
    const auto hoveredPart = memoryPartFromRaw(hovered);
    QVariantList parts;
    // Each part gets an entry whatever its size, in the order of allMemoryCompositionParts, so the
    // bar and its legend can use the same list.
    for (auto part : allMemoryCompositionParts) {
        const NamedTint tint = memoryPartTint(part);
        parts.append(QVariantMap{{QStringLiteral("part"), memoryPartRawValue(part)},
                                 {QStringLiteral("title"), memoryPartTitle(part)},
                                 {QStringLiteral("tint"), tint.colorName},
                                 {QStringLiteral("tintOpacity"), tint.opacity},
                                 {QStringLiteral("width"), memorySegmentWidth(c, part, barWidth)},
                                 {QStringLiteral("opacity"), memorySegmentOpacity(part, hoveredPart)},
                                 {QStringLiteral("tooltip"), memorySegmentTooltip(c, part)},
                                 {QStringLiteral("bytesText"), core::formatMemoryBytes(memoryPartBytes(c, part))},
                                 {QStringLiteral("detail"), memoryActivity::hoveredDetail(c, part)},
                                 {QStringLiteral("explanation"), memoryActivity::explanation(part)},
                                 {QStringLiteral("legendTooltip"), memoryActivity::legendTooltip(part)}});
    }
    return parts;
}

QString SectionFigures::memoryPartExplanation(const QString& part) const {
    // A name that matches no part gives an empty text, so QML can pass its hover state without
    // testing it first.
    const auto p = memoryPartFromRaw(part);
    return p ? memoryActivity::explanation(*p) : QString();
}

QString SectionFigures::memoryHoverAfterLeave(const QString& hovered, const QString& left) const {
    const auto l = memoryPartFromRaw(left);
    // If the part that was left is not recognised, the hover state is returned unchanged.
    if (!l) return hovered;
    // The qualified name is required: inside this method a plain memoryHoverAfterLeave would find
    // the member, which hides the free function of the same name.
    const auto after = kestrova::overview::memoryHoverAfterLeave(memoryPartFromRaw(hovered), *l);
    return after ? memoryPartRawValue(*after) : QString();
}

QVariantMap SectionFigures::pressureBadge(qint64 level) const {
    // The level comes in as an argument, so the badge needs no monitor. The word is put in
    // capitals here, while the tooltip is passed on as it is.
    const auto s = memoryPressureBadge(level);
    return {{QStringLiteral("word"), s.word.toUpper()},
            {QStringLiteral("tint"), s.colorName},
            {QStringLiteral("active"), s.dotActive},
            {QStringLiteral("tooltip"), s.tooltip}};
}

// Gathers the whole cores page in one map: a card with rows for each cluster, the legend of load
// bands, the list of work classes and the totals.
QVariantMap SectionFigures::coresPage(QObject* monitorObject, const QVariant& workloadValue) const {
    const auto* m = asMonitor(monitorObject);
    const core::ResourceSnapshot s = m ? m->snapshot() : core::ResourceSnapshot{};
    const QList<core::CoreSample> coreList = m ? m->cores() : QList<core::CoreSample>{};
    const QList<QList<double>> histories = m ? m->coreHistory() : QList<QList<double>>{};
    const CPUTopology& topology = CPUTopology::current();
    const core::CoreWorkload workload = workloadOf(workloadValue);

    QVariantList clusters;
    // The loop runs by index because i is also the number that samples carry in clusterIndex;
    // reordering the clusters would attach cores to the wrong card.
    for (int i = 0; i < topology.clusters.size(); ++i) {
        const auto& cluster = topology.clusters.at(i);
        const double average = cores::clusterAverage(coreList, i);
        QVariantList rows;
        for (const auto& c : cores::coresOfCluster(coreList, i)) {
            // The row starts as the coreMap() of its core, so QML can hand the same row to
            // coreSegments() for the bar widths.
            QVariantMap row = coreMap(c);
            QVariantList history;
            // Histories are indexed by core id and not by position within the cluster. The range
            // test is needed because at() must not be called outside the list; a core without a
            // history yet gets an empty one.
            if (c.id >= 0 && c.id < histories.size())
                for (double v : histories.at(int(c.id))) history.append(v);
            row.insert(QStringLiteral("history"), history);
            row.insert(QStringLiteral("totalText"), QString::asprintf("%.1f%%", cores::clampedTotal(c)));
            row.insert(QStringLiteral("tooltip"), cores::rowTooltip(c));
            row.insert(QStringLiteral("total"), cores::clampedTotal(c));
            rows.append(row);
        }
        clusters.append(QVariantMap{
            {QStringLiteral("level"), cluster.level},
            {QStringLiteral("name"), cluster.name},
            {QStringLiteral("title"), cores::clusterCardTitle(cluster.name)},
            {QStringLiteral("efficiency"), cluster.isEfficiency()},
            {QStringLiteral("averageText"), QString::asprintf("%.1f%%", average)},
            {QStringLiteral("progress"), std::min(1.0, average / 100)},
            {QStringLiteral("bandTint"), coreLoadBandColorName(classifyCoreLoad(cluster.isEfficiency(), average))},
            {QStringLiteral("cacheLine"), cores::cacheLine(cluster)},
            {QStringLiteral("rows"), rows}});
    }
    // The legend takes its colours from coreLoadBandColorName(), which also colours the cells and
    // the cluster cards, so the two cannot drift apart.
    QVariantList bands;
    for (auto band : allCoreLoadBands)
        bands.append(QVariantMap{{QStringLiteral("label"), coreLoadBandLabel(band)},
                                 {QStringLiteral("tint"), coreLoadBandColorName(band)}});
    QVariantList classes;
    for (auto c : core::allCoreWorkClasses) {
        // Only the unspecified class can be left out; the others keep their place even without any
        // load.
        if (c == core::CoreWorkClass::unspecified && !cores::showsUnspecified(workload)) continue;
        classes.append(QVariantMap{{QStringLiteral("workClass"), core::coreWorkClassRawValue(c)},
                                   {QStringLiteral("title"), core::coreWorkClassTitle(c)},
                                   {QStringLiteral("symbol"), core::coreWorkClassSymbol(c)},
                                   {QStringLiteral("tint"), core::coreWorkClassColorName(c)}});
    }
    // The busy text divides by the number of samples and not by the topology's count, so before
    // the first sample it reads "0 / 0", unlike the one in cpuPanel(). The detail line leaves out
    // nice time, so its two figures may add up to less than the total.
    return {{QStringLiteral("brand"), topology.brand},
            {QStringLiteral("layoutText"), topology.layoutText()},
            {QStringLiteral("totalText"), QString::asprintf("%.1f%%", s.totalCPU)},
            {QStringLiteral("totalDetail"), QString::asprintf("%.0f%% user · %.0f%% system", s.userCPU, s.sysCPU)},
            {QStringLiteral("totalTint"), cores::totalTintName(s.totalCPU)},
            {QStringLiteral("busyText"),
             QStringLiteral("%1 / %2").arg(cores::busyCores(coreList)).arg(coreList.size())},
            {QStringLiteral("busyCapacity"), cores::busyCapacity(coreList)},
            {QStringLiteral("logicalCores"), topology.logicalCores},
            {QStringLiteral("clusters"), clusters},
            {QStringLiteral("bands"), bands},
            {QStringLiteral("classes"), classes},
            {QStringLiteral("explanation"), cores::explanation(topology)},
            {QStringLiteral("workClassExplanation"), cores::workClassExplanation()}};
}

QVariantMap SectionFigures::splitBar(const QVariant& workloadValue, double systemBusy, int capacity,
                                     double width) const {
    const auto bar = coreWork::splitBar(workloadOf(workloadValue), systemBusy, capacity, width);
    QVariantList widths;
    for (double w : bar.classWidths) widths.append(w);
    QVariantList tints;
    // The tints must run through the classes in the same order as classWidths, because the view
    // can match them only by index.
    for (auto c : core::allCoreWorkClasses) tints.append(core::coreWorkClassColorName(c));
    return {{QStringLiteral("classWidths"), widths},
            {QStringLiteral("classTints"), tints},
            {QStringLiteral("remainderWidth"), bar.remainderWidth},
            {QStringLiteral("showsSystem"), bar.showsSystem},
            {QStringLiteral("legend"), bar.legend},
            {QStringLiteral("capacityText"), bar.capacityText},
            {QStringLiteral("note"), bar.note}};
}

QVariantMap SectionFigures::workList(const QVariant& workloadValue, const QString& workClass, int limit) const {
    const core::CoreWorkload w = workloadOf(workloadValue);
    // A class name that is not recognised selects the performance list.
    const core::CoreWorkClass c =
        core::coreWorkClassFromRaw(workClass).value_or(core::CoreWorkClass::performance);
    // Before the first work pass an empty list would look like a result, so this case has its own
    // placeholder. All three returns carry both keys, and an empty placeholder goes with a list
    // that has rows.
    if (!w.hasSample) return {{QStringLiteral("placeholder"), QStringLiteral("Measuring…")}, {QStringLiteral("rows"), QVariantList{}}};
    const auto top = w.topProcesses(c, limit, 0.001);
    if (top.isEmpty())
        return {{QStringLiteral("placeholder"), QStringLiteral("None of your processes are asking for these cores.")},
                {QStringLiteral("rows"), QVariantList{}}};
    // The scale comes from the whole workload and not just from the rows shown, so the bars stay
    // comparable between classes. With a scale of 0.8, a process using 0.2 cores fills a quarter
    // of its row.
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
    return {{QStringLiteral("placeholder"), QString()}, {QStringLiteral("rows"), rows}};
}

QVariantList SectionFigures::coreSegments(const QVariantMap& coreValue, double width) const {
    QVariantList out;
    // The row map from coresPage() is turned back into a sample, so the widths can be worked out
    // again for a new width without asking the monitor.
    for (double w : cores::segmentWidths(coreFromMap(coreValue), width)) out.append(w);
    return out;
}

QString SectionFigures::cleanStatusColor(QObject* cleanerObject) const {
    auto* cleaner = qobject_cast<MemoryCleaner*>(cleanerObject);
    // Without a cleaner there is no phase to ask about, so a fixed colour is returned.
    return cleaner ? memoryCleanControls::statusLineColorName(cleaner->phase()) : QStringLiteral("teal");
}

bool SectionFigures::cleanStatusVisible(QObject* cleanerObject, bool showsStatus) const {
    auto* cleaner = qobject_cast<MemoryCleaner*>(cleanerObject);
    // The null test has to come first, since it is what keeps phase() from being called on a
    // missing cleaner.
    return cleaner && memoryCleanControls::statusLineVisible(showsStatus, cleaner->phase());
}

QVariantMap SectionFigures::cleanMenuRow(QObject* cleanerObject, bool hovering) const {
    auto* cleaner = qobject_cast<MemoryCleaner*>(cleanerObject);
    // A missing cleaner borrows the idle phase for its text and colours. The enabled entry tests
    // the pointer again, so such a row looks idle but cannot be used.
    const MemoryCleaner::Phase phase = cleaner ? cleaner->phase() : MemoryCleaner::Phase::idle();
    return {{QStringLiteral("text"), memoryCleanControls::menuRowText(phase)},
            {QStringLiteral("color"), memoryCleanControls::menuRowColorName(phase)},
            {QStringLiteral("hoverFill"), memoryCleanControls::menuRowHoverFill(hovering, phase)},
            {QStringLiteral("enabled"), cleaner != nullptr && memoryCleanControls::enabled(phase)}};
}

} // namespace kestrova::overview
