#include "core/HeapRelease.h"

#include "platform/fake/FakeAllocatorHeap.h"

#include <gtest/gtest.h>
#include <vector>

using kestrova::core::HeapRelease;
using kestrova::platform::fake::FakeAllocatorHeap;

namespace {

constexpr std::uint64_t MiB = 1ull << 20;

// The heap's free MiB when the release starts, then at each look, and whether each look releases.
struct Case {
    const char* name;
    std::uint64_t atStart;
    std::vector<std::uint64_t> looks;
    std::vector<bool> released;
};

} // namespace

TEST(HeapRelease, ReleasesOnceEnoughWasFreedSinceTheLastRelease) {
    const std::vector<Case> cases = {
        // The rows are let go of some time after the connections closed: that look still releases, once.
        {"a late free is released when it comes", 10, {12, 12, 60, 60, 61}, {false, false, true, false, false}},
        // A released heap keeps its free blocks (their pages went): only new frees count.
        {"frees after a release count from it", 10, {60, 70}, {true, true}},
        // A new load allocates the free blocks again; what it frees when it goes counts in full.
        {"a new load lowers the floor", 100, {20, 25, 29}, {false, false, true}},
        {"small frees never release", 10, {14, 17, 12, 17}, {false, false, false, false}},
        {"a heap that cannot say never releases", 0, {0, 0}, {false, false}},
    };
    for (const Case& c : cases) {
        auto heap = std::make_shared<FakeAllocatorHeap>();
        HeapRelease release(heap);
        heap->free = c.atStart * MiB;
        release.start();
        release.stop();
        int expected = 0;
        for (std::size_t i = 0; i < c.looks.size(); ++i) {
            heap->free = c.looks[i] * MiB;
            EXPECT_EQ(release.check(), c.released[i]) << c.name << ", look " << i;
            expected += c.released[i] ? 1 : 0;
        }
        EXPECT_EQ(heap->releases, expected) << c.name;
    }
}
