#pragma once

#include "platform/AllocatorHeap.h"

namespace kestrova::platform::linux_ {

// glibc's malloc: mallinfo2's free bytes (every arena, not counting blocks it maps on their own, which go
// back as they are freed) and malloc_trim, which also returns the whole free pages inside each arena.
class GlibcAllocatorHeap final : public AllocatorHeap {
public:
    std::uint64_t freeBytes() override;
    void release() override;
};

} // namespace kestrova::platform::linux_
