/*
 * Turns kernel counters into host readings: processor ticks and boot time from /proc/stat, memory,
 * swap and pressure from /proc/meminfo and its neighbours, and volume sizes from statvfs. The
 * memory calls parse /proc/meminfo into a Meminfo and pass it to the helpers ending in From, which
 * lets memoryReadings derive its figures from a single snapshot. Only the root and the volume path
 * are kept between calls. Ticks and swap-outs are running totals, so a rate needs two readings and
 * their difference.
 */
#include "platform/linux/ProcHostStats.h"

#include "platform/linux/MemoryPressure.h"
#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QFile>
#include <dirent.h>
#include <limits>
#include <map>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestrova::platform {

std::shared_ptr<HostStats> HostStats::makeDefault() {
    return std::make_shared<linux_::ProcHostStats>();
}

namespace linux_ {
namespace {

using Meminfo = ProcHostStats::Meminfo;

std::optional<Meminfo> readMeminfo(const QString& root) {
    const auto text = readSmallFile(joinRoot(root, "/proc/meminfo"));
    if (!text) return std::nullopt;
    Meminfo m;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            // parseUnsigned stops at the blank before the unit, so "MemTotal: 16384 kB" is stored
            // as 16384. A line whose value does not start with a digit is left out.
            if (const auto v = parseUnsigned(value)) m.add(line.substr(0, colon), *v);
        }
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    // Without a total the other figures have nothing to be measured against, so such a file counts
    // as unreadable.
    if (!m.contains("MemTotal")) return std::nullopt;
    return m;
}

// Absent when /proc/vmstat cannot be read; 0 when it has no pswpout line.
std::optional<quint64> readSwapOuts(const QString& root) {
    const auto vmstat = readSmallFile(joinRoot(root, "/proc/vmstat"));
    if (!vmstat) return std::nullopt;
    // The newline ties the match to the start of a line, so a longer name that ends in pswpout
    // cannot match. The 9 below is the length of this search text.
    const auto at = vmstat->find("\npswpout ");
    if (at == std::string::npos) return 0;
    return parseUnsigned(std::string_view(*vmstat).substr(at + 9)).value_or(0);
}

// A missing key counts as 0, which lets sums include lines that some kernels do not print. Callers
// that must tell missing from zero use contains or find.
quint64 kb(const Meminfo& m, std::string_view key) {
    const quint64* v = m.find(key);
    return v ? *v : 0;
}

// Sticks at the largest value on overflow, because a wrapped product would show a huge amount as a
// small one.
quint64 saturatingMul(quint64 a, quint64 b) {
    quint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? ~quint64(0) : r;
}

quint64 pageSize() {
    const long p = ::sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<quint64>(p) : 4096;
}

// MemAvailable exists since Linux 3.14; before it, free + buffers + page cache was the usual estimate.
quint64 availableKb(const Meminfo& m) {
    if (const quint64* v = m.find("MemAvailable")) return *v;
    return kb(m, "MemFree") + kb(m, "Buffers") + kb(m, "Cached");
}

} // namespace

ProcHostStats::ProcHostStats(QString root, QString volumePath)
    : root_(std::move(root)), volumePath_(volumePath.isEmpty() ? QDir::homePath() : std::move(volumePath)) {}

std::optional<CpuTickCounts> ProcHostStats::parseCpuLine(std::string_view line) {
    // cpu user nice system idle iowait irq softirq steal guest guest_nice. Guest time is already counted
    // in user and nice; steal is time the hypervisor gave to others, neither busy nor idle here.
    quint64 v[8] = {};
    // n is -1 at the label, then the index of the next number, and ends as the count of numbers
    // read. The zeros in v stand for columns a shorter line lacks.
    int n = -1;
    bool bad = false;
    forEachField(line, [&](std::string_view f) {
        if (n >= 0 && n < 8) {
            const auto x = parseUnsigned(f);
            if (!x) {
                bad = true;
                return false;
            }
            v[n] = *x;
        }
        ++n;
        return n < 8;
    });
    // The first four numbers are required. "cpu 10 1 5 80 4 1 2 0" gives user 10, nice 1, system 5
    // + 1 + 2 = 8 and idle 80 + 4 = 84.
    if (bad || n < 4) return std::nullopt;
    CpuTickCounts t;
    t.user = v[0];
    t.nice = v[1];
    t.system = v[2] + v[5] + v[6];
    t.idle = v[3] + v[4];
    return t;
}

std::optional<CpuTickCounts> ProcHostStats::cpuTicks() {
    const auto text = readSmallFile(joinRoot(root_, "/proc/stat"));
    // The blank after "cpu" tells the line of totals from the per-core lines such as "cpu0".
    if (!text || !text->starts_with("cpu ")) return std::nullopt;
    return parseCpuLine(std::string_view(*text).substr(0, text->find('\n')));
}

std::optional<std::vector<CpuTickCounts>> ProcHostStats::coreTicks() {
    const auto text = readSmallFile(joinRoot(root_, "/proc/stat"));
    if (!text) return std::nullopt;
    std::vector<CpuTickCounts> cores;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        // The digit test skips the totals line, which would otherwise be counted as a core.
        if (line.size() > 3 && line.starts_with("cpu") && line[3] >= '0' && line[3] <= '9') {
            // A malformed core line would shift every later core onto the wrong index.
            const auto t = parseCpuLine(line);
            if (!t) return std::nullopt;
            cores.push_back(*t);
        }
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    // Cores stand in the order of their lines and the number in the label is not kept. A readable
    // file without core lines gives an empty list, not an absent one.
    return cores;
}

quint64 ProcHostStats::zramBytes() const {
    // Memory the zram devices use for their compressed pages: field 3 (mem_used_total) of mm_stat.
    quint64 total = 0;
    const std::string dir = joinRoot(root_, "/sys/block");
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::string_view(e->d_name).starts_with("zram")) {
            const auto text = readSmallFile(dir + "/" + e->d_name + "/mm_stat");
            // A device without a readable mm_stat adds nothing, and the others still count.
            if (!text) continue;
            int i = 0;
            forEachField(*text, [&](std::string_view f) {
                // For "8192 100 12288 0" the third field adds 12288 bytes, and the result below
                // then stops the walk.
                if (++i == 3) total += parseUnsigned(f).value_or(0);
                return i < 3;
            });
        }
    }
    ::closedir(d);
    return total;
}

VmReading ProcHostStats::vmFrom(const Meminfo& m) const {
    VmReading r;
    r.pageSize = pageSize();
    // Converts kB to whole pages, rounding down: with 4096-byte pages, 10 kB is 10240 bytes and
    // gives 2 pages.
    const auto pages = [&](quint64 kib) { return saturatingMul(kib, 1024) / r.pageSize; };
    r.freeCount = pages(kb(m, "MemFree"));
    r.activeCount = pages(kb(m, "Active"));
    r.inactiveCount = pages(kb(m, "Inactive"));
    r.externalCount = pages(kb(m, "Active(file)") + kb(m, "Inactive(file)"));
    // Memory the kernel cannot reclaim or page out: the unevictable list, kernel slabs that cannot be
    // reclaimed, kernel stacks and page tables.
    r.wireCount = pages(kb(m, "Unevictable") + kb(m, "SUnreclaim") + kb(m, "KernelStack") +
                        kb(m, "PageTables") + kb(m, "SecPageTables"));
    // Zswap is in kB but zramBytes is in bytes, so only the first goes through pages.
    r.compressorCount = pages(kb(m, "Zswap")) + zramBytes() / r.pageSize;
    r.availableBytes = saturatingMul(availableKb(m), 1024);
    // An unreadable /proc/vmstat becomes 0 here so that the memory figures are still delivered;
    // swapOutReading reports it as absent instead.
    r.swapouts = readSwapOuts(root_).value_or(0);
    return r;
}

std::optional<VmReading> ProcHostStats::swapOutReading() {
    const auto pages = readSwapOuts(root_);
    if (!pages) return std::nullopt;
    // Only the page size and the swap-outs are filled in; the other fields keep their initial
    // values and are not measurements.
    VmReading r;
    r.pageSize = pageSize();
    r.swapouts = *pages;
    return r;
}

std::optional<VmReading> ProcHostStats::vmReading() {
    const auto m = readMeminfo(root_);
    if (!m) return std::nullopt;
    return vmFrom(*m);
}

quint64 ProcHostStats::physicalFrom(const std::optional<Meminfo>& m) {
    // MemTotal rather than the physical page count, so that every memory figure shares one total.
    if (m) return saturatingMul(kb(*m, "MemTotal"), 1024);
    // Without /proc/meminfo the total comes from the C library, and 0 means that neither source
    // knew it.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    return pages > 0 ? saturatingMul(static_cast<quint64>(pages), pageSize()) : 0;
}

quint64 ProcHostStats::physicalMemory() { return physicalFrom(readMeminfo(root_)); }

std::optional<SwapUsage> ProcHostStats::swapFrom(const Meminfo& m) {
    // Both keys are needed, as a missing SwapFree read as 0 would show all swap as used. A host
    // with no swap has both at 0 and gets a reading of zeros.
    if (!m.contains("SwapTotal") || !m.contains("SwapFree")) return std::nullopt;
    const quint64 total = saturatingMul(kb(m, "SwapTotal"), 1024);
    const quint64 free = saturatingMul(kb(m, "SwapFree"), 1024);
    // The second value is the used part; the comparison keeps the unsigned subtraction from
    // wrapping if free exceeds total.
    return SwapUsage{total, free < total ? total - free : 0};
}

std::optional<SwapUsage> ProcHostStats::swapUsage() {
    const auto m = readMeminfo(root_);
    if (!m) return std::nullopt;
    return swapFrom(*m);
}

qint64 ProcHostStats::pressureFrom(const Meminfo& m) const {
    // Stays empty when the kernel offers no pressure file; the level is then asked for with the
    // available and total bytes alone.
    std::optional<MemoryStall> stall;
    if (const auto text = readSmallFile(joinRoot(root_, "/proc/pressure/memory")))
        stall = parseMemoryStall(*text);
    return memoryPressureLevel(stall, saturatingMul(availableKb(m), 1024), saturatingMul(kb(m, "MemTotal"), 1024));
}

std::optional<qint64> ProcHostStats::pressureLevel() {
    const auto m = readMeminfo(root_);
    if (!m) return std::nullopt;
    return pressureFrom(*m);
}

MemoryReadings ProcHostStats::memoryReadings() {
    const auto m = readMeminfo(root_);
    MemoryReadings r;
    r.physicalMemory = physicalFrom(m);
    // physicalMemory is set before this return, so it survives an unreadable /proc/meminfo through
    // its fallback while the other readings stay unset.
    if (!m) return r;
    r.vm = vmFrom(*m);
    r.swap = swapFrom(*m);
    r.pressureLevel = pressureFrom(*m);
    return r;
}

std::optional<VolumeCapacities> ProcHostStats::volumeCapacities() {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(volumePath_).constData(), &s) != 0) return std::nullopt;
    // statvfs counts blocks in units of f_frsize; f_bsize serves only when that is reported as 0.
    const quint64 unit = s.f_frsize ? s.f_frsize : s.f_bsize;
    VolumeCapacities c;
    c.totalBytes = saturatingMul(s.f_blocks, unit);
    // f_bavail leaves out the blocks reserved for root, as df's "Avail" does; df's "Used" is the
    // blocks that are not free, so the reserve counts in neither.
    c.availableBytes = saturatingMul(s.f_bavail, unit);
    // With 1000 blocks, 300 free and 250 available, used is 700 and available 250, so the two need
    // not add up to the total.
    c.usedBytes = saturatingMul(s.f_blocks > s.f_bfree ? s.f_blocks - s.f_bfree : 0, unit);
    return c;
}

std::optional<qint64> ProcHostStats::bootTime() {
    const auto text = readSmallFile(joinRoot(root_, "/proc/stat"));
    if (!text) return std::nullopt;
    const auto at = text->find("\nbtime ");
    if (at == std::string::npos) return std::nullopt;
    const auto seconds = parseUnsigned(std::string_view(*text).substr(at + 7));
    // A boot time of 0 is treated as unknown, and the upper bound keeps the cast below from
    // turning negative.
    if (!seconds || *seconds == 0 || *seconds > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(*seconds);
}

} // namespace linux_
} // namespace kestrova::platform
