/*
 * Turns the platform's raw memory, processor, disk and swap readings into figures, with fallbacks
 * where a reading is missing and limits that keep parts within their totals. While a
 * SharedMemoryReading is open on a thread, the memory, swap and pressure functions there draw on
 * one reading, fetched at first need; otherwise each call asks the platform. The swap-out,
 * processor tick and disk functions ask the platform either way.
 */
#include "core/SystemStats.h"

#include "platform/Port.h"

#include <algorithm>

namespace kestrova::core::SystemStats {
namespace {

platform::HostStats& host() {
    return platform::port<platform::HostStats>();
}

// A page-count product that overflows 64 bits stands for "more than there is": it saturates to cap.
quint64 bytes(quint64 pageSize, quint64 count, quint64 cap) {
    quint64 r = 0;
    if (__builtin_mul_overflow(pageSize, count, &r)) return cap;
    return r;
}

// A sum past 64 bits becomes the largest value instead of wrapping round to a small one.
quint64 sumSaturating(quint64 a, quint64 b) {
    quint64 r = 0;
    return __builtin_add_overflow(a, b, &r) ? ~quint64(0) : r;
}

// Points to the innermost open reading on this thread without owning it; null when none is open.
thread_local SharedMemoryReading* sharedReading = nullptr;

} // namespace

struct SharedMemoryAccess {
    // The memory figures: the shared reading while one is open on this thread, else none.
    static const platform::MemoryReadings* shared() {
        if (!sharedReading) return nullptr;
        // Fetched on first use and then kept, so later callers in the same scope see the same
        // numbers. The pointer returned is good only while that reading stays open.
        if (!sharedReading->reading_) sharedReading->reading_ = host().memoryReadings();
        return &*sharedReading->reading_;
    }
};

// Readings can nest: an inner one hides the outer until it is destroyed. They must therefore end
// in reverse order, on the thread that opened them.
SharedMemoryReading::SharedMemoryReading() : outer_(sharedReading) { sharedReading = this; }
SharedMemoryReading::~SharedMemoryReading() { sharedReading = outer_; }

namespace {

std::optional<platform::VmReading> rawVm() {
    if (const auto* r = SharedMemoryAccess::shared()) return r->vm;
    return host().vmReading();
}

quint64 physicalMemory() {
    if (const auto* r = SharedMemoryAccess::shared()) return r->physicalMemory;
    return host().physicalMemory();
}

// A page size of 0 reads as 4096.
std::optional<platform::VmReading> withPageSize(std::optional<platform::VmReading> vm) {
    if (vm && vm->pageSize == 0) vm->pageSize = 4096;
    return vm;
}

} // namespace

std::optional<platform::VmReading> vmStatistics() { return withPageSize(rawVm()); }

std::optional<platform::VmReading> swapOutStatistics() { return withPageSize(host().swapOutReading()); }

std::optional<platform::CpuTickCounts> cpuTicks() {
    return host().cpuTicks();
}

std::optional<std::vector<platform::CpuTickCounts>> coreTicks() {
    return host().coreTicks();
}

MemoryUsage memoryUsage(const std::optional<platform::VmReading>& vm, quint64 physical) {
    if (!vm) return MemoryUsage{0, 0, physical};
    // "Used" is what the kernel could not hand out without swapping, as free(1) and the desktops count
    // it; the page cache is not in use.
    const quint64 available = std::min(vm->availableBytes, physical);
    const quint64 pageSize = vm->pageSize ? vm->pageSize : 4096;
    // The available bytes were capped at the physical memory, so this subtraction cannot wrap
    // below zero.
    return MemoryUsage{physical - available, bytes(pageSize, vm->freeCount, ~quint64(0)), physical};
}

MemoryUsage memoryUsage() {
    return memoryUsage(vmStatistics(), physicalMemory());
}

// Deals the total out in turn, each part limited to what is left, so the parts add up to it
// exactly. With total 100, wired 20, compressed 10 and 60 resident of which 25 file-backed, 70 is
// left: 35 for apps, 25 cached and 10 available.
MemoryComposition memoryComposition(const std::optional<platform::VmReading>& vm, quint64 total) {
    MemoryComposition c;
    if (!vm || total == 0) return c;
    const quint64 page = vm->pageSize ? vm->pageSize : 4096;
    c.totalBytes = total;
    c.wiredBytes = std::min(total, bytes(page, vm->wireCount, total));
    c.compressedBytes = std::min(total - c.wiredBytes, bytes(page, vm->compressorCount, total));
    const quint64 resident = bytes(page, sumSaturating(vm->activeCount, vm->inactiveCount), ~quint64(0));
    const quint64 fileBacked = std::min(resident, bytes(page, vm->externalCount, ~quint64(0)));
    const quint64 left = total - c.wiredBytes - c.compressedBytes;
    c.appBytes = std::min(resident - fileBacked, left);
    c.cachedFilesBytes = std::min(fileBacked, left - c.appBytes);
    c.availableBytes = left - c.appBytes - c.cachedFilesBytes;
    return c;
}

MemoryComposition memoryComposition() {
    return memoryComposition(vmStatistics(), physicalMemory());
}

// A result of 0 can also mean that there was no reading.
quint64 availableMemoryBytes() {
    const auto vm = vmStatistics();
    return vm ? vm->availableBytes : 0;
}

// With total 100, available 30, important 40 and 55 counted as used, free is 40, used stays 55 and
// the third value is 40 less 30, or 10. The remaining 5 is the reserve. Without a used count, used
// would be 60.
VolumeCapacity volumeCapacity(const std::optional<platform::VolumeCapacities>& c) {
    if (!c || !c->totalBytes || *c->totalBytes < 1) return {};
    const quint64 total = *c->totalBytes;
    const quint64 available = c->availableBytes && *c->availableBytes >= 1 ? *c->availableBytes : 0;
    const std::optional<quint64> important = c->importantUsageBytes && *c->importantUsageBytes >= 1
                                                 ? c->importantUsageBytes
                                                 : std::optional<quint64>(0);
    quint64 free = important && *important >= available ? *important : available;
    free = std::min(free, total);
    // A filesystem that counts its used blocks says what is used; its reserve then counts as neither.
    const quint64 used = c->usedBytes ? std::min(*c->usedBytes, total - free) : total - free;
    return VolumeCapacity{total, used, free > available ? free - available : 0, free};
}

VolumeCapacity rootVolumeCapacity() {
    return volumeCapacity(host().volumeCapacities());
}

platform::SwapUsage swapUsage() {
    const auto* shared = SharedMemoryAccess::shared();
    const auto s = shared ? shared->swap : host().swapUsage();
    if (!s) return {};
    return platform::SwapUsage{s->totalBytes, std::min(s->usedBytes, s->totalBytes)};
}

qint64 pressureLevel() {
    const auto* shared = SharedMemoryAccess::shared();
    const auto level = shared ? shared->pressureLevel : host().pressureLevel();
    // A missing level, or one other than 1, 2 or 4, reads as 1.
    if (!level || (*level != 1 && *level != 2 && *level != 4)) return 1;
    return *level;
}

} // namespace kestrova::core::SystemStats
