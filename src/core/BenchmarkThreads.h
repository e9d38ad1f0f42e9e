#pragma once

#include <atomic>
#include <cstdint>

namespace kestrova::core {

// Worker threads the benchmark engine (and its compute runtime) holds right now. The health probe leaves
// them out of its thread count, since a benchmark that fans out over every core is no leak.
inline std::atomic<std::int64_t>& benchmarkThreadsAlive() {
    static std::atomic<std::int64_t> count{0};
    return count;
}

} // namespace kestrova::core
