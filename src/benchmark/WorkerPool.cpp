/*
 * Runs jobs on a fixed set of threads that meet the caller at one barrier, twice per batch. run()
 * publishes the job before the first meeting and clears it after the second.
 */
#include "benchmark/WorkerPool.h"

#include "core/BenchmarkThreads.h"

#include <algorithm>
#include <pthread.h>

namespace kestrova::benchmark {

WorkerPool::WorkerPool(std::int64_t threads)
    : size_(std::max<std::int64_t>(threads, 1)), gate_(static_cast<std::ptrdiff_t>(size_)) {
    workers_.reserve(static_cast<std::size_t>(size_ - 1));
    for (std::int64_t i = 1; i < size_; ++i) {
        core::benchmarkThreadsAlive() += 1;
        workers_.emplace_back([this, i] { work(i); });
    }
}

WorkerPool::~WorkerPool() {
    // Written before the barrier opens, so the workers see it without an atomic.
    stopping_ = true;
    gate_.arrive_and_wait(); // the workers see the stop at the opening of a batch
    for (auto& w : workers_) w.join();
    core::benchmarkThreadsAlive() -= static_cast<std::int64_t>(workers_.size());
}

void WorkerPool::run(const std::function<void(std::int64_t)>& job) {
    // Storing the address is enough, as run() returns only after every worker has finished.
    job_ = &job;
    gate_.arrive_and_wait(); // open
    job(0);
    gate_.arrive_and_wait(); // every worker done
    job_ = nullptr;
}

void WorkerPool::work(std::int64_t index) {
    pthread_setname_np(pthread_self(), "Kestrova.worker");
    for (;;) {
        gate_.arrive_and_wait();
        if (stopping_) return;
        (*job_)(index);
        gate_.arrive_and_wait();
    }
}

} // namespace kestrova::benchmark
