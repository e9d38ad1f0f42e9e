/*
 * Backs the AllocatorHeap interface with glibc calls; the object holds no state, so every instance
 * acts on the same process-wide heap.
 */
#include "platform/linux/GlibcAllocatorHeap.h"

#include <malloc.h>

namespace kestrova::platform {

std::shared_ptr<AllocatorHeap> AllocatorHeap::makeDefault() {
    return std::make_shared<linux_::GlibcAllocatorHeap>();
}

namespace linux_ {

std::uint64_t GlibcAllocatorHeap::freeBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.fordblks + info.fsmblks;
}

// The pad of 0 asks for no spare space to be kept at the heap's top.
void GlibcAllocatorHeap::release() {
    ::malloc_trim(0);
}

} // namespace linux_
} // namespace kestrova::platform
