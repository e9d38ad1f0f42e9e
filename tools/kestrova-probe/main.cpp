// kestrova-probe: one JSON object with the readers' figures and two sweeps one second apart.
//   --state-files   instead: each file the program keeps, one a line: path, form (json or journal), cap in
//                   bytes, tab-separated, at the paths this environment's XDG folders give.
#include "core/ProcessAppIdentity.h"
#include "core/ProcessEnumerator.h"
#include "core/StateFiles.h"
#include "core/SystemStats.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

using namespace kestrova::core;
using kestrova::platform::CpuTickCounts;
using nlohmann::json;

namespace {

// Percentage of whole; a zero whole gives 0 instead of a division by zero.
double share(quint64 part, quint64 whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}
// One decimal place, so 12.34 becomes 12.3.
double round1(double v) {
    return std::round(v * 10.0) / 10.0;
}

json compositionJson(const MemoryComposition& c) {
    return {{"appBytes", c.appBytes},
            {"wiredBytes", c.wiredBytes},
            {"compressedBytes", c.compressedBytes},
            {"cachedFilesBytes", c.cachedFilesBytes},
            {"availableBytes", c.availableBytes},
            {"totalBytes", c.totalBytes}};
}

// Turns two tick readings into percentages for the time between them. Without both machine
// readings "total" is null; without both core readings "cores" is an empty array and "user" and
// "system" are 0.
json cpuShares(const std::optional<CpuTickCounts>& a, const std::optional<CpuTickCounts>& b,
               const std::optional<std::vector<CpuTickCounts>>& ca,
               const std::optional<std::vector<CpuTickCounts>>& cb) {
    json out;
    // share takes unsigned numbers, so a counter that went backwards would wrap to a huge value;
    // such a pair gives null. With used going from 400 to 450 and total from 1000 to 1200, the
    // result is 25.0.
    out["total"] = a && b && b->total() > a->total() && b->used() >= a->used()
                       ? json(round1(share(b->used() - a->used(), b->total() - a->total())))
                       : json(nullptr);
    json cores = json::array();
    double user = 0, system = 0;
    // Cores are paired by index, which means something only when both readings list the same
    // number of them.
    if (ca && cb && ca->size() == cb->size()) {
        for (size_t i = 0; i < cb->size(); ++i) {
            const auto& p = (*ca)[i];
            const auto& n = (*cb)[i];
            const quint64 before = p.total();
            const quint64 after = n.total();
            // One counter running backwards voids the whole core: it is listed with zeros and
            // still counts in the averages below.
            const bool ok = after > before && n.user >= p.user && n.system >= p.system && n.nice >= p.nice;
            const quint64 d = ok ? after - before : 0;
            const double u = ok ? share(n.user - p.user, d) : 0, s = ok ? share(n.system - p.system, d) : 0,
                         ni = ok ? share(n.nice - p.nice, d) : 0;
            // Nice time is added to user in the machine figure but stays separate per core: 20
            // user and 5 nice add 25 here.
            user += u + ni;
            system += s;
            cores.push_back({{"core", i}, {"user", round1(u)}, {"system", round1(s)}, {"nice", round1(ni)}});
        }
        // No cores would mean 0/0, which is NaN.
        if (!cb->empty()) {
            // An average over cores, so 100 means every core was busy: cores at 25 and 15 give 20.
            // Rounding waits until after this, so per-core rounding does not pile up.
            user /= static_cast<double>(cb->size());
            system /= static_cast<double>(cb->size());
        }
    }
    out["user"] = round1(user);
    out["system"] = round1(system);
    out["cores"] = cores;
    return out;
}

// Prints the table without taking any reading; an entry whose path comes back empty is left out.
int printStateFiles() {
    for (const StateFileEntry& entry : kestrova::core::stateFiles()) {
        const QString path = stateFilePath(entry.id);
        if (path.isEmpty()) continue;
        std::cout << path.toStdString() << '\t' << (entry.form == StateFileForm::json ? "json" : "journal")
                  << '\t' << entry.maxBytes << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // arguments() needs the application object above to exist.
    if (QCoreApplication::arguments().contains(QStringLiteral("--state-files"))) return printStateFiles();

    const auto vm = SystemStats::vmStatistics();
    const auto usage = SystemStats::memoryUsage();
    const auto volume = SystemStats::rootVolumeCapacity();
    const auto swap = SystemStats::swapUsage();
    json readers;
    const auto ticks = SystemStats::cpuTicks();
    const auto cores = SystemStats::coreTicks();
    // A reading that failed is written as null under its usual key, so it can be told from a real
    // zero.
    readers["cpuTicks"] = ticks ? json{{"used", ticks->used()}, {"total", ticks->total()}} : json(nullptr);
    // Parentheses matter: with some compilers json{n} builds a one-element array instead of a
    // number.
    readers["coreCount"] = cores ? json(cores->size()) : json(nullptr);
    readers["pageCounts"] = vm ? json{{"free", vm->freeCount},
                                      {"active", vm->activeCount},
                                      {"inactive", vm->inactiveCount},
                                      {"wired", vm->wireCount},
                                      {"compressed", vm->compressorCount},
                                      {"fileBacked", vm->externalCount}}
                               : json(nullptr);
    readers["pageSize"] = vm ? json(vm->pageSize) : json(nullptr);
    readers["swapouts"] = vm ? json(vm->swapouts) : json(nullptr);
    readers["memory"] = {{"usedBytes", usage.used},
                         {"freeBytes", usage.free},
                         {"totalBytes", usage.total},
                         {"availableBytes", SystemStats::availableMemoryBytes()},
                         {"usedPercent", round1(share(usage.used, usage.total))}};
    readers["memoryComposition"] = compositionJson(SystemStats::memoryComposition());
    readers["volume"] = {
        {"totalBytes", volume.total}, {"usedBytes", volume.used}, {"purgeableBytes", volume.purgeable},
        {"freeBytes", volume.free}};
    readers["swap"] = {{"usedBytes", swap.usedBytes}, {"totalBytes", swap.totalBytes}};
    readers["pressureLevel"] = SystemStats::pressureLevel();
    readers["processCount"] = ProcessEnumerator::listPIDs().size();

    // Read afresh instead of reusing the ticks above, so the work of the readers in between stays
    // out of the measured interval.
    const auto t0 = SystemStats::cpuTicks();
    const auto c0 = SystemStats::coreTicks();
    // This sweep serves only to give the second one its baseline; its process list is not printed.
    const auto first = ProcessEnumerator::sample({});
    QThread::msleep(1000);
    // Same order as before the pause. The interval also holds the first sweep's own time, which
    // does no harm to shares, since they divide ticks by ticks.
    const auto t1 = SystemStats::cpuTicks();
    const auto c1 = SystemStats::coreTicks();
    const auto second = ProcessEnumerator::sample(first.baseline);

    // A copy, because second is const and sorting needs to move elements.
    auto ranked = second.processes;
    std::sort(ranked.begin(), ranked.end(), rankProcesses);
    json busiest = json::array();
    // The type is spelled out because 10 is an int and size() is a qsizetype, which std::min
    // cannot deduce together. Fewer than ten processes are all listed.
    for (qsizetype i = 0; i < std::min<qsizetype>(10, ranked.size()); ++i) {
        const auto& p = ranked[i];
        busiest.push_back(
            {{"pid", p.id},
             {"name", p.name.toStdString()},
             {"command", p.command.toStdString()},
             {"cpu", round1(p.cpu)},
             {"memoryBytes", p.memoryBytes},
             {"application", p.bundleURL ? json(p.bundleURL->toLocalFile().toStdString()) : json(nullptr)}});
    }

    json out;
    out["readers"] = readers;
    // The interval is the nominal pause, not a measured time.
    out["sweeps"] = {{"intervalSeconds", 1.0},
                     {"cpuPercent", cpuShares(t0, t1, c0, c1)},
                     {"processCount", second.processes.size()},
                     {"busiest", busiest}};
    // dump throws on text that is not UTF-8; toStdString above delivers UTF-8.
    std::cout << out.dump(2) << std::endl;
    return 0;
}
