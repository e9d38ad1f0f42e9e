/*
 * Replaces the memory cleaner's system with values a test sets, so runs need no real memory
 * figures and no real waiting. Two separate clocks exist: the worker reads a steady clock moved by
 * one call, while main-thread timers sit in a list and fire when the test advances the other. A
 * test scripts the figures first, starts the cleaner, waits for the worker through the event loop
 * and then advances the timers. Figures changed while a worker may be reading them need the mutex.
 */
#pragma once

#include "overview/MemoryCleanerPlatform.h"
#include "platform/fake/FakeMemoryRegions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimeZone>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace kestrova::test {

constexpr quint64 MiB = quint64(1) << 20;
constexpr quint64 GiB = quint64(1) << 30;

// The cleaner's system, fully scripted: figures, a fake allocator, a steady clock the worker reads, and
// main-thread timers that fire only when the test advances them.
class FakeCleanerPlatform final : public overview::MemoryCleanerPlatform {
public:
    std::optional<int> pressureLevel() override {
        std::lock_guard lock(mutex);
        return pressure;
    }
    std::optional<quint64> freeMemoryBytes() override {
        std::lock_guard lock(mutex);
        // Calls are counted whichever source answers. With a sequence of two values, calls 0 and 1
        // take them in turn and call 2 repeats the second.
        const int call = freeCalls++;
        // Runs with the mutex held, so the function must not lock that mutex again.
        if (freeFunction) return freeFunction();
        if (freeSequence.empty()) return freeBytes;
        return freeSequence[std::min<std::size_t>(call, freeSequence.size() - 1)];
    }
    quint64 availableMemoryBytes() override {
        std::lock_guard lock(mutex);
        return available;
    }
    quint64 physicalMemoryBytes() override {
        std::lock_guard lock(mutex);
        return physical;
    }
    std::optional<quint64> cgroupHeadroomBytes() override {
        std::lock_guard lock(mutex);
        return headroom;
    }
    platform::MemoryRegions& regions() override { return fakeRegions; }
    // Time stands still until a test moves it, so a slow machine can't trip the worker's time
    // limit.
    std::chrono::steady_clock::time_point steadyNow() override {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(steadyNs.load()));
    }
    QDateTime now() override { return wall; }
    // Counts the request and returns at once instead of waiting.
    void settle(std::chrono::milliseconds) override { ++settles; }
    // Takes no lock, so it belongs on the thread that advances the timers. The sequence number
    // keeps timers with equal due times in the order they were added.
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) override {
        timers.push_back({mainNowMs + delay.count(), QPointer<QObject>(context), std::move(task), nextSeq++});
    }

    // Fires every timer due within the next `seconds`, in due order.
    void advance(double seconds) {
        const qint64 end = mainNowMs + qint64(seconds * 1000.0);
        while (true) {
            // Searched afresh on each pass because a task may add timers, which can fire in this
            // same call if they fall due before the end.
            auto due = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (due == timers.end() || due->due > end) break;
            // Moved out and erased before it runs: a task that adds a timer may reallocate the
            // vector and invalidate the iterator.
            Timer t = std::move(*due);
            timers.erase(due);
            // The clock shows the timer's own due time while its task runs, so a delay started
            // there counts from that moment and not from the end of the advance.
            mainNowMs = t.due;
            // The pointer turns null when the context object is destroyed, and its task is then
            // dropped.
            if (t.context) t.task();
        }
        mainNowMs = end;
    }
    void advanceWorkerClock(std::chrono::milliseconds d) {
        steadyNs += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    }
    // Makes every page write wait until open() is called.
    void holdWorker() {
        // Call once per object, before the run starts, because a promise hands out its future
        // once. The shared future lets several workers wait at the same gate.
        fakeRegions.onTouch = [gate = gate_.get_future().share()](std::size_t) { gate.wait(); };
    }
    // Also valid once only; later page writes pass straight through.
    void open() { gate_.set_value(); }

    std::mutex mutex;
    std::optional<int> pressure = 1;
    std::optional<quint64> freeBytes = 8 * GiB;
    std::vector<std::optional<quint64>> freeSequence; // per call; the last value repeats
    std::function<std::optional<quint64>()> freeFunction; // wins over both
    int freeCalls = 0;
    // With nothing available the worker has no target, so a default run finishes without claiming
    // a region.
    quint64 available = 0;
    quint64 physical = 16 * GiB;
    std::optional<quint64> headroom;
    platform::fake::FakeMemoryRegions fakeRegions;
    std::atomic<qint64> steadyNs{0};
    // Fixed, so a test can compare a finished phase with its exact time.
    QDateTime wall = QDateTime(QDate(2026, 12, 21), QTime(21, 0), Qt::UTC);
    std::atomic<int> settles{0};

    struct Timer {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> task;
        int seq;
    };
    std::vector<Timer> timers;
    qint64 mainNowMs = 0;

private:
    int nextSeq = 0;
    std::promise<void> gate_;
};

// Delivers queued calls until pred holds or five seconds pass.
template <class Pred>
bool waitFor(Pred pred) {
    // Uses the real clock, as it waits for a real thread. Events are processed between checks
    // because a worker's result reaches the main thread as a queued call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// Delivers queued calls for a short while, for checks that something posted late changed nothing.
inline void deliverPosted(int milliseconds = 100) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

} // namespace kestrova::test
