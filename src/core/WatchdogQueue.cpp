/*
 * One detached thread takes callbacks from a map ordered by deadline and runs them one at a time.
 * Scheduling inserts under the mutex and then wakes the thread, which looks up the earliest entry
 * afresh after each wake, so a nearer deadline cuts the current wait short.
 */
#include "core/WatchdogQueue.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace kestrova::core {

struct WatchdogQueue::State {
    std::mutex lock;
    std::condition_variable wake;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>>
        pending; // stable per deadline
};

void setKernelThreadName(const char* name) {
    ::pthread_setname_np(::pthread_self(), name);
}

WatchdogQueue::WatchdogQueue() : state_(new State) {
    std::thread([state = state_] {
        setKernelThreadName("shell.watchdog");
        std::unique_lock guard(state->lock);
        for (;;) {
            if (state->pending.empty()) {
                state->wake.wait(guard);
                continue;
            }
            const auto first = state->pending.begin();
            if (first->first > std::chrono::steady_clock::now()) {
                state->wake.wait_until(guard, first->first);
                continue;
            }
            std::function<void()> work = std::move(first->second);
            state->pending.erase(first);
            // The lock is released while the work runs, so the work can itself schedule more
            // without a deadlock. A slow callback still delays those behind it.
            guard.unlock();
            work();
            guard.lock();
        }
    }).detach();
}

WatchdogQueue& WatchdogQueue::shared() {
    static auto* queue = new WatchdogQueue; // its thread runs for the whole process
    return *queue;
}

void WatchdogQueue::schedule(std::chrono::steady_clock::time_point deadline, std::function<void()> work) {
    {
        std::lock_guard guard(state_->lock);
        state_->pending.emplace(deadline, std::move(work));
    }
    state_->wake.notify_one();
}

void WatchdogQueue::scheduleAfter(double seconds, std::function<void()> work) {
    // Negative seconds and NaN become 0, and anything above 1e7, infinity included, becomes 1e7,
    // which keeps the cast to the clock's integer ticks within range.
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e7) : (seconds > 0 ? 1e7 : 0.0);
    schedule(std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(bounded)),
             std::move(work));
}

} // namespace kestrova::core
