#pragma once

#include <cstddef>
#include <memory>

namespace kestrova::platform {

// Large anonymous regions for the memory cleaner: claimed, touched one byte per page, released.
class MemoryRegions {
public:
    virtual ~MemoryRegions() = default;
    // A fresh region anywhere in the address space, or nullptr when the kernel refuses.
    virtual void* allocate(std::size_t bytes) = 0;
    virtual void release(void* region, std::size_t bytes) = 0;
    // Writes the value 1 at each page offset in [fromPage, toPage) of the region.
    virtual void touchPages(void* region, std::size_t fromPage, std::size_t toPage, std::size_t pageSize) = 0;
    virtual std::size_t pageSize() const = 0;

    static std::shared_ptr<MemoryRegions> makeDefault();
};

} // namespace kestrova::platform
