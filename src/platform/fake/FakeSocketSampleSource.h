#pragma once

#include "platform/SocketSampleSource.h"

#include <condition_variable>
#include <mutex>

namespace kestrova::platform::fake {

// Hands out the sample it holds, or its error. While `hold` is set each call waits until `release()`,
// which lets a test keep a refresh running or let it outlive its deadline.
class FakeSocketSampleSource final : public SocketSampleSource {
public:
    SocketSampleResult sample() override {
        std::unique_lock lock(mutex_);
        ++calls_;
        released_.wait(lock, [this] { return !hold_; });
        if (!error.isEmpty()) return {std::nullopt, error};
        return {next, {}};
    }

    void setHold(bool on) {
        std::lock_guard lock(mutex_);
        hold_ = on;
        if (!on) released_.notify_all();
    }
    void release() { setHold(false); }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Set these only while no call runs.
    SocketSample next;
    QString error; // non-empty: every call fails with it

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool hold_ = false;
    int calls_ = 0;
};

} // namespace kestrova::platform::fake
