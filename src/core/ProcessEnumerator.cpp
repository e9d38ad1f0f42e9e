/*
 * Lists processes, measures their CPU share between two passes and merges them into applications.
 * sample() returns the readings with a new baseline, which the caller hands to the next call; the
 * shares come from the difference between the two. The baseline also carries each process's
 * identity, so a process whose short name is readable and unchanged skips the lookup.
 * groupAppUsages can then sum processes per application, and the rank functions give a repeatable
 * order for both lists.
 */
#include "core/ProcessEnumerator.h"

#include "core/OneLineName.h"
#include "core/ProcessAppIdentity.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"

#include <algorithm>
#include <cmath>

namespace kestrova::core {
namespace ProcessEnumerator {

std::vector<qint32> listPIDs() {
    auto pids = platform::port<platform::ProcessTable>().listPids();
    std::erase_if(pids, [](qint32 p) { return p <= 0; });
    return pids;
}

std::optional<QString> processName(qint32 pid) {
    const auto name = platform::port<platform::ProcessTable>().shortName(pid);
    if (!name || name->isEmpty()) return std::nullopt;
    const qsizetype nul = name->indexOf('\0');
    return QString::fromUtf8(nul < 0 ? *name : name->left(nul));
}

Identity identity(qint32 pid, quint64 startTime, const Identity* previous, const std::optional<QByteArray>& rawName) {
    std::optional<QByteArray> name;
    if (rawName && !rawName->isEmpty()) {
        const qsizetype nul = rawName->indexOf('\0');
        name = nul < 0 ? *rawName : rawName->left(nul);
    }
    // Same short name as before: the same program, so its path and application are not looked up again.
    if (name && previous && !previous->commandBytes.isEmpty() &&
        QByteArrayView(previous->commandBytes).chopped(1) == QByteArrayView(*name))
        return *previous;
    Identity id;
    if (name) {
        id.commandBytes = *name;
        // The closing NUL is what chopped(1) removes in the comparison above; without a readable
        // name commandBytes stays empty, and the next pass looks the process up again.
        id.commandBytes.append('\0');
        id.command = oneLineName(QString::fromUtf8(*name));
    } else {
        id.command = QStringLiteral("pid %1").arg(pid);
    }
    auto [display, bundle] = listedProcessAppIdentity(pid, startTime, id.command);
    id.name = oneLineName(display);
    id.bundleURL = std::move(bundle);
    return id;
}

Sample sample(const CPUBaseline& previous) {
    auto& table = platform::port<platform::ProcessTable>();
    const auto now = platform::port<platform::Clock>().steady();
    // The first pass has no earlier date, so elapsed is 0 and each share stays 0.
    const double elapsed = previous.date ? std::chrono::duration<double>(now - *previous.date).count() : 0.0;

    const auto readings = table.readAll();
    Sample out;
    out.baseline.processes.reserve(static_cast<qsizetype>(readings.size()));
    out.processes.reserve(static_cast<qsizetype>(readings.size()));
    // In percent of one core: 8 active cores give a cap of 800, and a count below 1 is taken as 1.
    const double cap = std::max(1, table.activeCores()) * 100.0;

    for (const auto& r : readings) {
        if (r.pid <= 0) continue;
        const quint64 t = r.task.cpuNanos;
        const auto found = previous.processes.constFind(r.pid);
        const CPUBaseline::Process* before = found == previous.processes.constEnd() ? nullptr : &*found;
        // A process without a usable earlier reading shows 0. Otherwise 600,000,000 ns of CPU time
        // over 2 s is 0.6 / 2 * 100 = 30.
        double cpu = 0;
        // Shares over less than 0.2 s are mostly the kernel's tick granularity; a lower time than before
        // or another start time means the id now belongs to another process.
        if (elapsed > 0.2 && before && t >= before->time && before->startTime == r.task.startTime)
            cpu = std::min(cap, static_cast<double>(t - before->time) / 1e9 / elapsed * 100.0);
        // A reused pid (another start time) is another program: its identity is looked up afresh.
        const bool sameProcess = before && before->startTime == r.task.startTime;
        Identity id = identity(r.pid, r.task.startTime, sameProcess ? &before->identity : nullptr, r.shortName);
        ProcessSample s;
        s.id = r.pid;
        s.command = id.command;
        s.name = id.name;
        s.bundleURL = id.bundleURL;
        s.cpu = cpu;
        s.memoryBytes = r.task.residentBytes;
        s.startTime = r.task.startTime;
        out.processes.push_back(std::move(s));
        // The identity is moved last, after its fields were copied into the sample. Only processes
        // read in this pass enter the new baseline, so ended ones drop out.
        out.baseline.processes.insert(r.pid, CPUBaseline::Process{t, r.task.startTime, std::move(id)});
    }
    out.baseline.date = now;
    return out;
}

} // namespace ProcessEnumerator

namespace {

// Rounding to tenths makes 12.34 and 12.31 tie at 12.3, so the id decides and such small swings do
// not reorder rows. NaN or infinity counts as 0, since NaN would break the ordering a sort needs.
double rankingValue(double cpu) {
    if (!std::isfinite(cpu)) return 0;
    return std::round(cpu * 10.0) / 10.0;
}

} // namespace

QList<AppUsage> groupAppUsages(const QList<ProcessSample>& processes) {
    QList<AppUsage> groups;
    // Maps a key to a position in groups, not to an address, because push_back may move the
    // elements.
    QHash<QString, qsizetype> index;
    for (const auto& p : processes) {
        // Processes without an application are merged by display name.
        const QString key = p.bundleURL ? p.bundleURL->path() : p.name;
        const auto it = index.constFind(key);
        if (it == index.constEnd()) {
            index.insert(key, groups.size());
            AppUsage a;
            a.id = key;
            a.name = p.name;
            a.bundleURL = p.bundleURL;
            a.pids = {p.id};
            a.startTimes = {p.startTime};
            a.cpu = p.cpu;
            a.memoryBytes = p.memoryBytes;
            a.processCount = 1;
            groups.push_back(std::move(a));
        } else {
            AppUsage& a = groups[*it];
            a.pids.push_back(p.id);
            a.startTimes.push_back(p.startTime);
            a.cpu += p.cpu;
            a.memoryBytes += p.memoryBytes;
            a.processCount += 1;
        }
    }
    return groups;
}

bool rankProcesses(const ProcessSample& a, const ProcessSample& b) {
    const double x = rankingValue(a.cpu);
    const double y = rankingValue(b.cpu);
    if (x != y) return x > y;
    return a.id < b.id;
}

// Here a tie goes to the grouping key, compared as text.
bool rankAppUsages(const AppUsage& a, const AppUsage& b) {
    const double x = rankingValue(a.cpu);
    const double y = rankingValue(b.cpu);
    if (x != y) return x > y;
    return a.id < b.id;
}

} // namespace kestrova::core
