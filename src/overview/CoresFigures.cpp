/*
 * Computes the numbers and texts of the Cores section from core samples, workload and topology,
 * holding no state between calls. Two units meet here: samples carry percent of one core, while
 * the workload counts in cores. busyCapacity() bridges them by dividing by 100, so its result can
 * be passed to splitBar() as the busy figure. Widths come out in the unit of the track width
 * passed in.
 */
#include "overview/CoresFigures.h"

#include "core/Formatters.h"
#include "overview/CPUActivityFigures.h"

#include <algorithm>
#include <limits>

namespace kestrova::overview {

namespace coreWork {

QString coresText(double x) {
    // Written as a negation so that NaN reads "0 cores" along with zero and negatives. Above that,
    // 0.005 reads "<0.01 cores", 1.25 reads "1.25 cores" and 12.34 reads "12.3 cores".
    if (!(x > 0.0001)) return QStringLiteral("0 cores");
    if (x < 0.01) return QStringLiteral("<0.01 cores");
    if (x < 10) return QString::asprintf("%.2f cores", x);
    return QString::asprintf("%.1f cores", x);
}

// Takes cores and is not capped at one: 0.0123 reads "1.23%" and 1.5 reads "150%".
QString percentOfCoreText(double x) {
    const double p = x * 100;
    if (!(p > 0.005)) return QStringLiteral("0%");
    if (p < 10) return QString::asprintf("%.2f%%", p);
    return QString::asprintf("%.0f%%", p);
}

SplitBar splitBar(const core::CoreWorkload& w, double systemBusy, int capacity, double width) {
    SplitBar bar;
    const double apps = w.performance + w.efficiency + w.unspecified;
    // Before the first work pass nothing is attributed yet, so no remainder can be called "System".
    bar.remainder = w.hasSample ? systemBusy - apps : 0;
    // Process sums and core meters can disagree, so the larger one stands for the full width; the
    // 0.001 floor prevents a division by zero when idle. With 2.0 busy, apps at 1.5 and a width of
    // 200, a class at 1.0 gets 100 and the remainder of 0.5 gets 50.
    const double denominator = std::max({systemBusy, apps, 0.001});
    for (auto c : core::allCoreWorkClasses) {
        const double v = w.value(c);
        // A class at zero still gets an entry, which keeps widths, tints and legend aligned by
        // index.
        bar.classWidths.append(v > 0 ? width * std::min(1.0, v / denominator) : 0);
        bar.classTints.append(core::coreWorkClassColorName(c));
        bar.legend.append(core::coreWorkClassTitle(c) + QLatin1Char(' ') + coresText(v));
    }
    // The remainder is negative when the processes add up to more than the meters saw, and then
    // draws nothing.
    bar.remainderWidth = bar.remainder > 0 ? width * std::min(1.0, bar.remainder / denominator) : 0;
    // Any positive remainder is drawn, but the label and note wait until it exceeds a hundredth of
    // a core.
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
    bar.capacityText = QStringLiteral("of %1 cores").arg(capacity);
    return bar;
}

// The largest figure of any process in any class, so bars in different lists can be compared. The
// 0.05 floor keeps a lone process at 0.01 cores to a fifth of the bar instead of filling it.
double listScale(const core::CoreWorkload& w) {
    double scale = 0.05;
    for (const auto& p : w.processes) scale = std::max({scale, p.performance, p.efficiency, p.unspecified});
    return scale;
}

QString rowTooltip(const core::CoreWorkProcess& p) {
    return p.name + QStringLiteral(" (pid %1) — ").arg(p.id) +
           QString::asprintf("%.2f cores Performance, %.2f Efficiency, %.2f unspecified", p.performance,
                             p.efficiency, p.unspecified);
}

} // namespace coreWork

namespace cores {

double clampedTotal(const core::CoreSample& s) { return cpuActivity::coreLoad(s); }

// The position is the cluster's place in the topology's list, not its level. Samples keep their
// order, and a position without samples gives an empty list.
QList<core::CoreSample> coresOfCluster(const QList<core::CoreSample>& all, int position) {
    QList<core::CoreSample> out;
    for (const auto& c : all)
        if (c.clusterIndex == position) out.append(c);
    return out;
}

double clusterAverage(const QList<core::CoreSample>& all, int position) {
    const auto mine = coresOfCluster(all, position);
    // Avoids dividing by zero when the cluster has no samples.
    if (mine.isEmpty()) return 0;
    double sum = 0;
    for (const auto& c : mine) sum += clampedTotal(c);
    return sum / double(mine.size());
}

int busyCores(const QList<core::CoreSample>& all) {
    return int(std::count_if(all.begin(), all.end(), [](const auto& c) {
        return c.userPercent + c.systemPercent + c.nicePercent >= 20;
    }));
}

// Capped loads added up as whole cores: 100, 50 and 30 give 1.8.
double busyCapacity(const QList<core::CoreSample>& all) {
    double sum = 0;
    for (const auto& c : all) sum += clampedTotal(c);
    return sum / 100;
}

QString clusterCardTitle(const QString& name) {
    return name + QStringLiteral(" cores");
}

QString cacheLine(const core::CPUTopology::Cluster& cluster) {
    const auto n = cluster.coreIndices.size();
    QStringList parts{QStringLiteral("%1 cores").arg(n)};
    // A size of zero leaves the L2 part out.
    if (cluster.l2CacheBytes != 0) {
        const quint64 cap = quint64(std::numeric_limits<qint64>::max());
        parts.append(core::formatBytes(std::min(cluster.l2CacheBytes, cap)) + QStringLiteral(" L2"));
    }
    // Blocks are named only when the cluster spans more than one L2: 8 cores with 4 per cache add
    // "2 blocks of 4", while 4 with 4 add nothing.
    if (cluster.coresPerL2 > 0 && cluster.coresPerL2 < n)
        parts.append(QStringLiteral("%1 blocks of %2").arg(n / cluster.coresPerL2).arg(cluster.coresPerL2));
    return parts.join(QStringLiteral(" · "));
}

// A boundary belongs to the higher colour: 50 is already yellow and 80 already red.
QString totalTintName(double totalCPU) {
    if (totalCPU < 50) return QStringLiteral("blue");
    if (totalCPU < 80) return QStringLiteral("yellow");
    return QStringLiteral("red");
}

QString rowTooltip(const core::CoreSample& s) {
    const double total = s.userPercent + s.systemPercent + s.nicePercent;
    // Idle is what the three shares leave over, held at 0 when they add up to more than 100: 60,
    // 25 and 5 leave 10.
    const double idle = total <= 100 ? 100 - total : 0;
    return QStringLiteral("Core %1 — ").arg(s.id) +
           QString::asprintf("%.1f%% user, %.1f%% system, %.1f%% nice, %.1f%% idle", s.userPercent, s.systemPercent,
                             s.nicePercent, idle);
}

// Each share is limited to the track on its own; their sum is not. Shares of 25, 10 and 0 on a
// width of 1 give 0.25, 0.1 and 0.
QList<double> segmentWidths(const core::CoreSample& s, double width) {
    QList<double> out;
    for (double v : {s.userPercent, s.systemPercent, s.nicePercent})
        out.append(std::max(0.0, std::min(100.0, v) * width / 100));
    return out;
}

// Keeps trace amounts from bringing up a list of their own.
bool showsUnspecified(const core::CoreWorkload& w) { return w.unspecified > 0.01; }

QString explanation(const core::CPUTopology& topology) {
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

} // namespace kestrova::overview
