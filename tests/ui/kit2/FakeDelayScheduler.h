/*
 * Replaces real delays with a queue that runs only when a test advances the clock. Tasks run on
 * the caller's thread in order of due time, and in order of arrival when those are equal.
 * FakeSchedulerScope puts such a scheduler behind the DelayScheduler port.
 */
#pragma once

#include "platform/Port.h"
#include "ui/DelayScheduler.h"

#include <QPointer>
#include <algorithm>
#include <vector>

// A scheduler whose clock moves only when the test says so.
class FakeDelayScheduler final : public kestrova::ui::DelayScheduler {
public:
    void after(double seconds, QObject* context, std::function<void()> task) override {
        pending_.push_back({now_ + seconds, seq_++, QPointer<QObject>(context), std::move(task)});
    }

    void advance(double seconds) {
        const double until = now_ + seconds;
        // Searches afresh each round because a task may add others; one that falls due by the end
        // time still runs in this call.
        for (;;) {
            auto next = std::min_element(pending_.begin(), pending_.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (next == pending_.end() || next->due > until) break;
            // Moved out and erased before it runs, since a task calling after() can reallocate the
            // vector. The clock stands at its due time, so new delays count from there.
            Task t = std::move(*next);
            pending_.erase(next);
            now_ = t.due;
            if (t.context) t.task();
        }
        now_ = until;
    }

    std::size_t pendingCount() const { return pending_.size(); }

private:
    struct Task {
        double due;
        int seq;
        QPointer<QObject> context;
        std::function<void()> task;
    };
    double now_ = 0;
    int seq_ = 0;
    std::vector<Task> pending_;
};

// Installs a fresh fake for one test.
struct FakeSchedulerScope {
    // Declared before the port, which is initialised from it.
    std::shared_ptr<FakeDelayScheduler> clock = std::make_shared<FakeDelayScheduler>();
    kestrova::platform::ScopedPort<kestrova::ui::DelayScheduler> port{clock};
};
