#pragma once

#include <chrono>
#include <functional>

namespace kestrova::core {

// The process-wide serial queue on which every runner's time-outs, kills and lost-exit checks run, in
// deadline order. Its thread, "com.vond.Kestrova.shell.watchdog", is created on first use and lives for
// the process; the kernel knows it by the 15-character form "shell.watchdog".
class WatchdogQueue {
public:
    static WatchdogQueue& shared();
    void schedule(std::chrono::steady_clock::time_point deadline, std::function<void()> work);
    void scheduleAfter(double seconds, std::function<void()> work);

    struct State;

private:
    WatchdogQueue();
    State* state_;
};

// Names the calling thread for the kernel (at most 15 characters survive).
void setKernelThreadName(const char* name);

} // namespace kestrova::core
