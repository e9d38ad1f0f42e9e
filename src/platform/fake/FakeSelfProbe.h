/*
 * Reports the process's own resource figures from atomics, so a test can change them while another
 * thread samples; each is loaded separately, not as one consistent set.
 */
#pragma once

#include "platform/SelfProbe.h"

#include <atomic>

namespace kestrova::platform::fake {

class FakeSelfProbe final : public SelfProbe {
public:
    std::int64_t threads() override { return threadCount.load(); }
    std::int64_t poolThreads() override { return poolCount.load(); }
    std::int64_t openFiles() override { return fileCount.load(); }
    std::uint64_t footprintBytes() override { return footprint.load(); }

    std::atomic<std::int64_t> threadCount{20};
    std::atomic<std::int64_t> poolCount{0};
    std::atomic<std::int64_t> fileCount{80};
    // 100 MiB, that is 104,857,600 bytes.
    std::atomic<std::uint64_t> footprint{100ull << 20};
};

} // namespace kestrova::platform::fake
