// A clock the test moves for the fuse countdown: its one pending wake fires when the time reaches it.
#pragma once

#include "benchmark_views/BenchFuse.h"

#include <chrono>
#include <functional>
#include <optional>

struct ManualFuseTimers final : kestrova::benchmark_views::FuseTimerSource {
    std::chrono::milliseconds now{0};
    std::optional<std::chrono::milliseconds> due;
    std::function<void()> fire;
    void wakeAfter(std::chrono::milliseconds delay, std::function<void()> f) override {
        due = now + delay;
        fire = std::move(f);
    }
    void stop() override {
        due.reset();
        fire = nullptr;
    }
    void advance(std::chrono::milliseconds by) {
        const auto until = now + by;
        while (due && *due <= until) {
            now = *due;
            due.reset();
            auto f = std::move(fire);
            f();
        }
        now = until;
    }
};
