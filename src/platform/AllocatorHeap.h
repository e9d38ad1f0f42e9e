#pragma once

#include <cstdint>
#include <memory>

namespace kestrova::platform {

// The C library's heap. Pages freed between blocks still in use stay resident until the heap is asked
// to hand them back, and the heap cannot tell when a burst of work is over: its owner looks now and then.
class AllocatorHeap {
public:
    virtual ~AllocatorHeap() = default;
    // Bytes the heap holds free across all its arenas, resident or not; 0 when it cannot say.
    virtual std::uint64_t freeBytes() = 0;
    // Hands the free pages of every arena back to the system.
    virtual void release() = 0;

    static std::shared_ptr<AllocatorHeap> makeDefault();
};

} // namespace kestrova::platform
