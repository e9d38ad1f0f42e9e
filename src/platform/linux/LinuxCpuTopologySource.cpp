/*
 * Builds a description of the machine's processors from small kernel text files, all looked up
 * below one root folder. Reader does the file access, and two static parsers turn CPU lists and
 * cache sizes into numbers. read() first settles which CPUs are online, because the core count,
 * caches and performance levels are worked out from that list. A file that cannot be read leaves
 * its value out and does not fail the whole read. Kernel CPU numbers are used for paths throughout
 * and become dense indexes only in the per-level lists.
 */
#include "platform/linux/LinuxCpuTopologySource.h"

#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <tuple>

namespace kestrova::platform {
namespace {

using linux_::readInteger;
using linux_::readText;

struct Reader {
    QString root;

    QString cpuDir(int kernelCpu) const {
        return root + QStringLiteral("/sys/devices/system/cpu/cpu") + QString::number(kernelCpu);
    }

    // The physical core a CPU sits on; SMT siblings share it.
    std::optional<std::tuple<qint64, qint64, qint64>> coreKey(int cpu) const {
        const QString topo = cpuDir(cpu) + QStringLiteral("/topology/");
        auto core = readInteger(topo + QStringLiteral("core_id"));
        if (!core) return std::nullopt;
        // Core ids can repeat in another package or die, so all three numbers form the key. A
        // missing package or die counts as 0, which suits a machine that has just one, but without
        // core_id there is no key.
        auto package = readInteger(topo + QStringLiteral("physical_package_id")).value_or(0);
        auto die = readInteger(topo + QStringLiteral("die_id")).value_or(0);
        return std::tuple(package, die, *core);
    }

    // Counts distinct keys, so four CPUs on two cores with two threads each give 2. CPUs without a
    // key are left out, and if none has one the result is nullopt, not 0.
    std::optional<int> physicalCores(const QList<int>& kernelCpus) const {
        QSet<QString> keys;
        for (int cpu : kernelCpus) {
            auto key = coreKey(cpu);
            if (!key) continue;
            keys.insert(QStringLiteral("%1/%2/%3").arg(std::get<0>(*key)).arg(std::get<1>(*key)).arg(std::get<2>(*key)));
        }
        if (keys.isEmpty()) return std::nullopt;
        return int(keys.size());
    }

    // A size of 0 means that no such cache was found. cpusPerL2 counts logical CPUs, SMT siblings
    // included.
    struct Caches {
        quint64 l1i = 0, l1d = 0, l2 = 0;
        std::optional<int> cpusPerL2;
    };

    Caches caches(int cpu) const {
        Caches c;
        QDir dir(cpuDir(cpu) + QStringLiteral("/cache"));
        for (const QString& index : dir.entryList({QStringLiteral("index*")}, QDir::Dirs, QDir::Name)) {
            const QString base = dir.filePath(index) + QLatin1Char('/');
            auto level = readInteger(base + QStringLiteral("level"));
            auto type = readText(base + QStringLiteral("type"));
            auto sizeText = readText(base + QStringLiteral("size"));
            // An index folder counts only when level, type and size can all be read; otherwise the
            // remaining folders still get their turn.
            if (!level || !type || !sizeText) continue;
            auto size = LinuxCpuTopologySource::parseCacheSize(*sizeText);
            if (!size) continue;
            const QString t = type->trimmed();
            // An L2 is taken when it is neither a pure instruction nor a pure data cache, which
            // leaves the unified kind. Its size is that of one cache instance, so the number of
            // CPUs sharing it is kept alongside.
            if (*level == 1 && t == QLatin1String("Instruction")) c.l1i = *size;
            else if (*level == 1 && t == QLatin1String("Data")) c.l1d = *size;
            else if (*level == 2 && t != QLatin1String("Instruction") && t != QLatin1String("Data")) {
                c.l2 = *size;
                if (auto shared = readText(base + QStringLiteral("shared_cpu_list"))) {
                    const auto list = LinuxCpuTopologySource::parseCpuList(*shared);
                    if (!list.isEmpty()) c.cpusPerL2 = int(list.size());
                }
            }
        }
        return c;
    }

    // Both sources give an ascending list without duplicates. read() relies on that when it
    // numbers the CPUs and takes the first one as the sample for caches.
    QList<int> onlineCpus() const {
        if (auto online = readText(root + QStringLiteral("/sys/devices/system/cpu/online"))) {
            auto list = LinuxCpuTopologySource::parseCpuList(*online);
            if (!list.isEmpty()) return list;
        }
        // Without the online mask, every processor that /proc/cpuinfo lists counts.
        QList<int> cpus;
        if (auto info = readText(root + QStringLiteral("/proc/cpuinfo"))) {
            for (const QString& line : info->split(QLatin1Char('\n'))) {
                if (!line.startsWith(QLatin1String("processor"))) continue;
                bool ok = false;
                const int n = line.section(QLatin1Char(':'), 1).trimmed().toInt(&ok);
                if (ok) cpus.append(n);
            }
        }
        std::sort(cpus.begin(), cpus.end());
        cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
        return cpus;
    }

    std::optional<QString> brand() const {
        auto info = readText(root + QStringLiteral("/proc/cpuinfo"));
        if (!info) return std::nullopt;
        for (const QString& line : info->split(QLatin1Char('\n'))) {
            // The whole label is compared, so the separate "model" line does not match. The value
            // is everything after the first colon, so further colons in it survive.
            if (line.section(QLatin1Char(':'), 0, 0).trimmed() != QLatin1String("model name")) continue;
            const QString value = line.section(QLatin1Char(':'), 1).trimmed();
            if (!value.isEmpty()) return value;
        }
        return std::nullopt;
    }

    bool appleSilicon() const {
        auto compatible = readText(root + QStringLiteral("/proc/device-tree/compatible"));
        if (!compatible) return false;
        // The device tree stores this property as several strings separated by NUL characters, and
        // a match in any one of them is enough.
        const auto entries = compatible->split(QChar(0), Qt::SkipEmptyParts);
        return std::any_of(entries.begin(), entries.end(),
                           [](const QString& e) { return e.startsWith(QLatin1String("apple,")); });
    }

    // Kernel CPU lists per level, fastest first.
    QList<QPair<QString, QList<int>>> levelLists(const QList<int>& online) const {
        auto core = readText(root + QStringLiteral("/sys/devices/cpu_core/cpus"));
        auto atom = readText(root + QStringLiteral("/sys/devices/cpu_atom/cpus"));
        // Both lists must be readable for this route; with only one of them, the capacities below
        // decide.
        if (core && atom) {
            return {{QStringLiteral("Performance"), LinuxCpuTopologySource::parseCpuList(*core)},
                    {QStringLiteral("Efficiency"), LinuxCpuTopologySource::parseCpuList(*atom)}};
        }
        // The map sorts by descending capacity, so the first group is the fastest. Capacities
        // 1024, 1024, 400 and 400 give two groups of two CPUs.
        std::map<qint64, QList<int>, std::greater<>> byCapacity;
        for (int cpu : online) {
            auto capacity = readInteger(cpuDir(cpu) + QStringLiteral("/cpu_capacity"));
            if (!capacity) return {}; // a CPU we cannot place: treat the machine as homogeneous
            byCapacity[*capacity].append(cpu);
        }
        // A single capacity means that all CPUs are alike, which is reported as no levels at all,
        // not as one.
        if (byCapacity.size() < 2) return {};
        QList<QPair<QString, QList<int>>> levels;
        int i = 0;
        const int last = int(byCapacity.size()) - 1;
        // Only the two ends get a name. With three groups the middle one keeps an empty name.
        for (auto& [capacity, cpus] : byCapacity) {
            QString name;
            if (i == 0) name = QStringLiteral("Performance");
            else if (i == last) name = QStringLiteral("Efficiency");
            levels.append({name, cpus});
            ++i;
        }
        return levels;
    }
};

} // namespace

QList<int> LinuxCpuTopologySource::parseCpuList(const QString& text) {
    QList<int> cpus;
    for (const QString& piece : text.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto bounds = piece.trimmed().split(QLatin1Char('-'));
        bool okA = false, okB = false;
        const int a = bounds.value(0).toInt(&okA);
        // A single number is a range of one: "8" gives a = b = 8, and its parse result stands for
        // both ends.
        const int b = bounds.size() == 2 ? bounds[1].toInt(&okB) : a;
        if (bounds.size() == 1) okB = okA;
        // Drops reversed ranges such as "5-2" and caps the span, so that one malformed piece
        // cannot expand into a huge list. A leading minus splits into an empty first bound, which
        // fails to parse.
        if (!okA || !okB || bounds.size() > 2 || a < 0 || b < a || b - a > 65536) continue;
        for (int c = a; c <= b; ++c) cpus.append(c);
    }
    // Pieces may overlap or come out of order: "2-3,0-2" becomes 0,1,2,3.
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return cpus;
}

std::optional<quint64> LinuxCpuTopologySource::parseCacheSize(const QString& text) {
    QString t = text.trimmed();
    quint64 unit = 1;
    // The suffix is a binary multiple and must be upper case: "32K" is cut to 32 and gives 32768.
    // Text with no suffix is taken as bytes, and "32k" fails the number parse.
    if (t.endsWith(QLatin1Char('K'))) unit = 1024;
    else if (t.endsWith(QLatin1Char('M'))) unit = 1024 * 1024;
    else if (t.endsWith(QLatin1Char('G'))) unit = 1024ull * 1024 * 1024;
    if (unit != 1) t.chop(1);
    bool ok = false;
    const quint64 v = t.toULongLong(&ok);
    if (!ok) return std::nullopt;
    return v * unit;
}

CpuTopologyInfo LinuxCpuTopologySource::read() const {
    const Reader r{root_};
    CpuTopologyInfo info;
    info.brand = r.brand();
    info.isAppleSilicon = r.appleSilicon();

    const QList<int> online = r.onlineCpus();
    // Brand and vendor do not depend on the CPU list, so they are filled in before this early
    // return.
    if (online.isEmpty()) return info;
    info.logicalCpus = int(online.size());
    info.physicalCores = r.physicalCores(online);
    // The lowest online CPU stands for the whole machine here; the levels below carry their own
    // values.
    if (const auto c = r.caches(online.front()); c.l2 > 0) {
        info.l2CacheBytes = c.l2;
        info.cpusPerL2 = c.cpusPerL2;
    }

    // Offline CPUs leave gaps in the kernel's numbering; the per-core lists are dense.
    QHash<int, int> dense;
    // With CPUs 0, 2 and 3 online, the map is 0→0, 2→1, 3→2.
    for (int i = 0; i < online.size(); ++i) dense.insert(online[i], i);

    int level = 0;
    for (const auto& [name, kernelCpus] : r.levelLists(online)) {
        CpuLevel l;
        l.level = level++;
        l.name = name;
        // Keeps the kernel numbers next to the dense ones, since the sysfs paths for cores and
        // caches need the former. CPUs that are not online are dropped from both.
        QList<int> present;
        for (int cpu : kernelCpus) {
            if (auto it = dense.constFind(cpu); it != dense.constEnd()) {
                l.cpus.append(*it);
                present.append(cpu);
            }
        }
        std::sort(l.cpus.begin(), l.cpus.end());
        if (!present.isEmpty()) {
            l.physicalCores = r.physicalCores(present);
            const auto c = r.caches(present.front());
            l.l1InstructionCacheBytes = c.l1i;
            l.l1DataCacheBytes = c.l1d;
            l.l2CacheBytes = c.l2;
            l.cpusPerL2 = c.cpusPerL2;
        }
        // A level whose CPUs are all offline is still added, with an empty CPU list and without
        // core or cache values, so the level numbers stay consecutive.
        info.levels.append(l);
    }
    return info;
}

std::shared_ptr<CpuTopologySource> CpuTopologySource::makeDefault() {
    return std::make_shared<LinuxCpuTopologySource>();
}

} // namespace kestrova::platform
