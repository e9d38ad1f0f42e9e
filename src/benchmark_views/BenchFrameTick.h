#pragma once

#include <chrono>
#include <cstdint>

namespace kestrova::benchmark_views {

// The station's frame clocks (the section chain's and the reactor's) tick on one shared beat: every
// 40 ms of the wall clock, counted from the epoch. Ticks that fall together change the page in one turn
// of the event loop, so the window draws one frame for both rather than one for each; 25 a second leaves
// room under 30 for the countdown's own once-a-second steps.
inline constexpr std::chrono::milliseconds benchFrameTick{40};

// How long from `nowMs` (milliseconds since the epoch) until the next beat; a whole tick when on one.
inline std::chrono::milliseconds untilNextBenchFrame(std::int64_t nowMs) {
    const std::int64_t tick = benchFrameTick.count();
    const std::int64_t into = ((nowMs % tick) + tick) % tick;
    return std::chrono::milliseconds(tick - into);
}

} // namespace kestrova::benchmark_views
