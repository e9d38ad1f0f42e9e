#include "platform/linux/GlibcAllocatorHeap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using kestrova::platform::linux_::GlibcAllocatorHeap;

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// RssAnon of this process, in bytes.
std::uint64_t anonymousResident() {
    std::ifstream status("/proc/self/status");
    std::string key;
    std::uint64_t kb = 0;
    while (status >> key) {
        if (key == "RssAnon:" && status >> kb) return kb * 1024;
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

} // namespace
#endif

// Many small blocks freed between a few kept ones leave whole free pages inside the heap, which it would
// keep resident; a release gives them back.
TEST(GlibcAllocatorHeap, ReleaseReturnsTheFreePagesBetweenBlocksInUse) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitiser replaces the C library's heap";
#else
    constexpr std::size_t count = 32768, size = 2000; // 62.5 MiB
    GlibcAllocatorHeap heap;
    heap.release();
    const std::uint64_t freeBefore = heap.freeBytes();
    std::vector<void*> blocks(count);
    for (auto& b : blocks) {
        b = std::malloc(size);
        std::memset(b, 0x5a, size); // resident
    }
    for (std::size_t i = 0; i < count; ++i)
        if (i % 64 != 0) std::free(std::exchange(blocks[i], nullptr));
    EXPECT_GT(heap.freeBytes(), freeBefore + (40ull << 20));
    const std::uint64_t held = anonymousResident();
    heap.release();
    const std::uint64_t after = anonymousResident();
    for (void* b : blocks) std::free(b);
    EXPECT_LT(after + (30ull << 20), held) << "resident " << (held >> 20) << " MiB, after release " << (after >> 20);
#endif
}
