/*
 * Maps private anonymous memory from the kernel, makes chosen pages resident by writing to them,
 * and unmaps regions; the caller must remember each region's size.
 */
#include "platform/MemoryRegions.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kestrova::platform {
namespace {

class MmapMemoryRegions final : public MemoryRegions {
public:
    void* allocate(std::size_t bytes) override {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null.
        return p == MAP_FAILED ? nullptr : p;
    }
    void release(void* region, std::size_t bytes) override { munmap(region, bytes); }
    void touchPages(void* region, std::size_t fromPage, std::size_t toPage, std::size_t pageSize) override {
        // volatile: the writes exist only to make the pages resident, so the compiler must not drop them.
        auto* base = static_cast<volatile unsigned char*>(region);
        // toPage is exclusive: pages 2 to 5 of 4096 bytes write at offsets 8192, 12288 and 16384.
        for (std::size_t page = fromPage; page < toPage; ++page) base[page * pageSize] = 1;
    }
    std::size_t pageSize() const override {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? std::size_t(size) : 4096;
    }
};

} // namespace

std::shared_ptr<MemoryRegions> MemoryRegions::makeDefault() { return std::make_shared<MmapMemoryRegions>(); }

} // namespace kestrova::platform
