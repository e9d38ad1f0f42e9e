#pragma once

#include <mutex>

namespace kestrova::benchmark {

// The stop flag of one run, shared by the main thread (which sets it) and the suite's thread (which reads
// it at its check points). Nothing clears it: a run's flag is dropped with the run.
class BenchmarkCancellation final {
public:
    bool cancelled() const {
        std::lock_guard hold(lock_);
        return cancelled_;
    }
    void cancel() {
        std::lock_guard hold(lock_);
        cancelled_ = true;
    }

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
};

} // namespace kestrova::benchmark
