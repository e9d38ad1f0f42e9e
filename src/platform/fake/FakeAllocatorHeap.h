#pragma once

#include "platform/AllocatorHeap.h"

namespace kestrova::platform::fake {

// A heap whose free bytes the test sets; a release keeps them (the pages go, the free blocks stay).
class FakeAllocatorHeap final : public AllocatorHeap {
public:
    std::uint64_t freeBytes() override { return free; }
    void release() override { ++releases; }

    std::uint64_t free = 0;
    int releases = 0;
};

} // namespace kestrova::platform::fake
