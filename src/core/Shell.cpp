/*
 * Starts external commands and limits how many run at once. runRaw checks the command and its
 * argument count, waits for a slot in the gate, then calls runProcess, whose outcome frees the
 * slot and completes a future; run and runBlocking turn the same bytes into text. A slot freed
 * while others wait goes to the first in line. Each gate has its own lock, while the counters of
 * all gates share one process-wide set under a second lock.
 */
#include "core/Shell.h"

#include "core/ProcessRunner.h"
#include "core/ShellCounters.h"
#include "platform/Port.h"
#include "platform/Spawner.h"

#include <QPromise>

#include <deque>
#include <mutex>

namespace kestrova::core {
namespace {

std::mutex& countersLock() {
    static std::mutex lock;
    return lock;
}

ShellCounters& countersStore() {
    static ShellCounters counters;
    return counters;
}

} // namespace

// `change` runs with the counters locked, so it must not call the counter functions itself: the
// mutex is not recursive.
void shellCountersUpdate(const std::function<void(ShellCounters&)>& change) {
    std::lock_guard guard(countersLock());
    change(countersStore());
}

void shellCountersAdd(std::int64_t ShellCounters::*field, std::int64_t delta) {
    std::lock_guard guard(countersLock());
    countersStore().*field += delta;
}

void Shell::endRunning() {
    endRunningProcesses();
}

ShellCounters Shell::counters() {
    std::lock_guard guard(countersLock());
    return countersStore();
}

struct Shell::Gate {
    std::mutex lock;
    std::int64_t active = 0;
    std::deque<std::function<void()>> waiters;

    void acquire(std::function<void()> onAdmitted) {
        {
            std::lock_guard guard(lock);
            if (active >= maxConcurrent) {
                // Counted before the gate is unlocked, so a release cannot take this waiter off
                // and subtract it before it was added. The lock order is therefore gate first,
                // counters second.
                shellCountersAdd(&ShellCounters::queued, 1);
                waiters.push_back(std::move(onAdmitted));
                return;
            }
            ++active;
        }
        shellCountersAdd(&ShellCounters::running, 1);
        onAdmitted();
    }

    void release() {
        std::function<void()> next;
        {
            std::lock_guard guard(lock);
            if (waiters.empty()) {
                --active;
            } else {
                // The slot passes straight to the longest-waiting caller; `active` stays.
                next = std::move(waiters.front());
                waiters.pop_front();
            }
        }
        // One update covers both figures: with 6 running and 2 queued, a release leaves 6 running
        // and 1 queued, and no reader sees 5.
        shellCountersUpdate([&](ShellCounters& c) {
            c.running -= 1;
            if (next) {
                c.queued -= 1;
                c.running += 1;
            }
        });
        // Called with neither lock held, since the admitted work may itself acquire or release on
        // this gate.
        if (next) next();
    }
};

Shell::Shell() : gate_(std::make_shared<Gate>()) {}
Shell::~Shell() = default;

Shell& Shell::shared() {
    static auto* shell = new Shell; // lives for the whole process, like the runs it admits
    return *shell;
}

void Shell::acquire(std::function<void()> onAdmitted) {
    gate_->acquire(std::move(onAdmitted));
}
void Shell::release() {
    gate_->release();
}

std::int64_t Shell::active() const {
    std::lock_guard guard(gate_->lock);
    return gate_->active;
}

std::int64_t Shell::waiting() const {
    std::lock_guard guard(gate_->lock);
    return static_cast<std::int64_t>(gate_->waiters.size());
}

QFuture<QByteArray> Shell::runRaw(const QString& command, const QStringList& args, bool ignoreExitCode,
                                  double timeoutSeconds, bool keepStandardError) {
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    const auto fail = [&promise](const ShellError& error) {
        promise->setException(std::make_exception_ptr(error));
        promise->finish();
    };
    // Both refusals come before the gate, so they use no slot and the returned future has already
    // failed. 4000 arguments pass, 4001 do not.
    if (!platform::port<platform::Spawner>().isExecutable(command)) {
        fail(ShellError::notExecutable(command));
        return future;
    }
    if (args.size() > maxArguments) {
        fail(ShellError::tooManyArguments(args.size()));
        return future;
    }
    // The gate is held by the run, not by this Shell object, so a gate destroyed mid-run stays valid.
    std::shared_ptr<Gate> gate = gate_;
    gate->acquire([gate, promise, command, args, ignoreExitCode, timeoutSeconds, keepStandardError] {
        runProcess(command, args, ignoreExitCode, timeoutSeconds, [gate, promise](RunOutcome outcome) {
            // The slot goes back before the future completes, so whoever receives the result finds
            // it released; a queued run may start here first.
            gate->release();
            if (auto* error = std::get_if<ShellError>(&outcome))
                promise->setException(std::make_exception_ptr(*error));
            else
                promise->addResult(std::get<QByteArray>(std::move(outcome)));
            promise->finish();
        }, keepStandardError);
    });
    return future;
}

QFuture<QString> Shell::run(const QString& command, const QStringList& args, bool ignoreExitCode,
                            double timeoutSeconds, bool keepStandardError) {
    // A failed run skips this step, and its ShellError passes on to the returned future.
    return runRaw(command, args, ignoreExitCode, timeoutSeconds, keepStandardError).then([](const QByteArray& bytes) {
        return QString::fromUtf8(bytes); // invalid sequences become U+FFFD, never an empty text
    });
}

QString Shell::runBlocking(const QString& command, const QStringList& args, bool ignoreExitCode,
                           double timeoutSeconds) {
    // Blocks until the run ends; result() throws the stored ShellError.
    QFuture<QByteArray> future = runRaw(command, args, ignoreExitCode, timeoutSeconds);
    return QString::fromUtf8(future.result());
}

} // namespace kestrova::core
