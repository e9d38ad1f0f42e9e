#pragma once

#include <barrier>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace kestrova::benchmark {

// `threads` − 1 workers made up front (no thread is started inside a timed pass) and the caller as
// worker 0. `run` starts one batch on every worker and returns when all of them have finished; a
// barrier opens and closes each batch. The workers count among the benchmark's live threads for as long
// as they exist.
class WorkerPool final {
public:
    explicit WorkerPool(std::int64_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::int64_t size() const { return size_; }
    // job(i) for i from 0 to size − 1, concurrently; job(0) on the calling thread.
    void run(const std::function<void(std::int64_t)>& job);

private:
    void work(std::int64_t index);

    std::int64_t size_;
    std::barrier<> gate_;
    const std::function<void(std::int64_t)>* job_ = nullptr;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace kestrova::benchmark
