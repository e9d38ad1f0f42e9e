/*
 * Plays memory claims without using memory: each claim gets a unique non-null number as its
 * address, which must not be dereferenced. One mutex guards the records.
 */
#pragma once

#include "platform/MemoryRegions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrova::platform::fake {

// Hands out made-up addresses that are never written; records the claims, touches and releases.
class FakeMemoryRegions final : public MemoryRegions {
public:
    void* allocate(std::size_t bytes) override {
        std::lock_guard lock(mutex);
        // With refuseAfter 2 the third claim fails. Releases do not shrink allocated, so they make
        // no room for another claim.
        if (refuseAfter && allocated.size() >= *refuseAfter) return nullptr;
        // The first claim gives 0x10000, the second 0x20000, whatever their sizes.
        void* p = reinterpret_cast<void*>(std::uintptr_t(0x10000) * (allocated.size() + 1));
        allocated.push_back(p);
        lastBytes = bytes;
        return p;
    }
    void release(void* region, std::size_t) override {
        std::lock_guard lock(mutex);
        released.push_back(region);
    }
    void touchPages(void*, std::size_t fromPage, std::size_t toPage, std::size_t) override {
        {
            std::lock_guard lock(mutex);
            pagesTouched += toPage - fromPage;
        }
        // Called after the lock is gone, so the callback may use this object without deadlocking
        // on the mutex.
        if (onTouch) onTouch(toPage - fromPage);
    }
    std::size_t pageSize() const override { return page; }

    std::mutex mutex;
    std::size_t page = 4096;
    std::optional<std::size_t> refuseAfter; // refuse every claim after this many
    std::function<void(std::size_t pages)> onTouch; // e.g. moves a fake clock
    std::vector<void*> allocated;
    std::vector<void*> released;
    std::size_t pagesTouched = 0;
    std::size_t lastBytes = 0;
};

} // namespace kestrova::platform::fake
