/*
 * Runs a child process and hands its output, or an error, to a callback. runProcess creates a
 * shared runner that spawns the child, reads its output on a detached thread and schedules the
 * deadline on the watchdog queue. A normal result needs both the end of the output and the child's
 * exit, in either order, while a time-out answers without waiting for them. These paths meet in
 * resumeOnce, where the first answer wins. A launch failure calls back on the calling thread,
 * before runProcess returns.
 */
#include "core/ProcessRunner.h"

#include "core/DiagnosticsJournal.h"
#include "core/Log.h"
#include "core/Shell.h"
#include "core/ShellCounters.h"
#include "core/WatchdogQueue.h"
#include "platform/Port.h"
#include "platform/Spawner.h"

#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace kestrova::core {
namespace {

// Seconds between SIGTERM and SIGKILL: with a timeout of 10, a child that ignores SIGTERM is
// killed at about 12 seconds.
constexpr double killDelay = 2.0;
constexpr double lostExitDelay = 3.0;

class ProcessRunner;

// The runners whose child may still run, so the program's end can end them. A runner leaves as its child
// is reaped or as it is destroyed, both under this lock, so a listed runner is alive while it is held.
std::mutex& runningLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<ProcessRunner*>& running() {
    // Never deleted, so detached threads can still reach the set while static objects are being
    // destroyed.
    static auto* runners = new std::unordered_set<ProcessRunner*>(); // lives for the whole process
    return *runners;
}

class ProcessRunner : public std::enable_shared_from_this<ProcessRunner> {
public:
    ProcessRunner(QString command, bool ignoreExitCode, double timeout, std::function<void(RunOutcome)> done,
                  bool keepStandardError = false)
        : command_(std::move(command)), ignoreExitCode_(ignoreExitCode), timeout_(timeout),
          continuation_(std::move(done)), keepStandardError_(keepStandardError) {}
    ~ProcessRunner() { leaveRunning(); }

    void kill() { child_->sendSignal(SIGKILL); }

    void launch(const QStringList& args) {
        auto& spawner = platform::port<platform::Spawner>();
        auto started = keepStandardError_ ? spawner.spawnWithStandardError(command_, args) : spawner.spawn(command_, args);
        if (auto* failure = std::get_if<platform::SpawnFailure>(&started)) {
            resumeOnce(ShellError::launchFailed(command_, failure->message));
            return;
        }
        child_ = std::move(std::get<std::unique_ptr<platform::ChildProcess>>(started));
        {
            // Listed only after child_ is set, because endRunningProcesses calls kill() on
            // whatever it finds here.
            std::lock_guard guard(runningLock());
            running().insert(this);
        }
        // The thread and each scheduled callback hold their own reference, which keeps the runner
        // alive after runProcess drops its pointer.
        auto self = shared_from_this();
        std::thread([self] {
            ::pthread_setname_np(::pthread_self(), "shell.output"); // named, as every thread of ours is
            self->drainOutput();
        }).detach();
        // The deadline counts from just after the launch.
        WatchdogQueue::shared().scheduleAfter(timeout_, [self] { self->handleTimeout(); });
    }

private:
    QString toolName() const { return QFileInfo(command_).fileName(); }

    // Reads standard output to its end and, on the same thread, watches the child's pidfd for its end.
    void drainOutput() {
        setKernelThreadName("Kestrova.drain"); // full name "Kestrova.shell.drain"
        QByteArray bytes;
        bool overflowed = false;
        bool exitSeen = false;
        const int out = child_->stdoutFd();
        const int exitFd = child_->exitFd();
        char buffer[65536];
        for (bool open = true; open;) {
            // poll skips a negative descriptor. Once the exit has been seen its descriptor would
            // stay readable, and polling it again would turn this loop into a busy spin.
            pollfd fds[2] = {{out, POLLIN, 0}, {exitSeen ? -1 : exitFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // The exit does not end the loop: output may still be buffered in the pipe, or a
            // descendant may hold it open.
            if (fds[1].revents != 0) {
                exitSeen = true;
                markExited();
            }
            // Any event leads to a read, not just POLLIN: a hang-up without data arrives as
            // POLLHUP, and the read then returns 0 and ends the loop.
            if (fds[0].revents == 0) continue;
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Output of exactly maxOutputBytes is still accepted; one byte more fails the call.
            if (bytes.size() + n > Shell::maxOutputBytes) {
                // Holding it all would risk the program's memory; the child is ended and the call fails.
                overflowed = true;
                child_->sendSignal(SIGKILL);
                break;
            }
            bytes.append(buffer, n);
        }
        {
            std::lock_guard guard(lock_);
            output_ = std::move(bytes);
            overflowed_ = overflowed;
            drained_ = true;
        }
        finishIfReady();
        auto self = shared_from_this();
        // Scheduled before the wait below, which can block this thread for as long as the child
        // lives on after closing its output.
        WatchdogQueue::shared().scheduleAfter(lostExitDelay, [self] { self->recoverLostExit(); });
        if (!exitSeen && child_->waitForExit()) markExited();
    }

    void leaveRunning() {
        std::lock_guard guard(runningLock());
        running().erase(this);
    }

    // Leaves the set before reaping, so endRunningProcesses cannot signal a child that has already
    // been reaped.
    void markExited() {
        // Reaped at once, even after the caller has been answered, so no zombie outlives the run.
        leaveRunning();
        child_->reap();
        {
            std::lock_guard guard(lock_);
            exited_ = true;
        }
        finishIfReady();
    }

    // Called after the drain and after the exit; whichever comes second produces the result. The
    // lock is released first because makeResult and resumeOnce take it again and std::mutex is not
    // recursive.
    void finishIfReady() {
        std::unique_lock guard(lock_);
        if (!exited_ || !drained_ || didResume_) return;
        guard.unlock();
        RunOutcome result = makeResult();
        resumeOnce(std::move(result));
    }

    RunOutcome makeResult() {
        QByteArray output;
        bool timedOut = false;
        bool overflowed = false;
        {
            std::lock_guard guard(lock_);
            output = output_;
            timedOut = didTimeout_;
            overflowed = overflowed_;
        }
        if (overflowed) return ShellError::outputTooLarge(command_, Shell::maxOutputBytes);
        // Without an exit status the code counts as -1, which is reported as a failure unless exit
        // codes are ignored.
        const platform::ChildExit exit = child_->reap().value_or(platform::ChildExit{false, -1});
        // A child that passed the deadline but ended by itself is judged by its exit code; only
        // death by a signal counts as a time-out here. This check precedes the next, so
        // ignoreExitCode_ does not hide a time-out.
        if (timedOut && exit.signaled) return ShellError::timedOut(command_, timeout_);
        if (!ignoreExitCode_ && (exit.signaled || exit.code != 0))
            return ShellError::exitCode(exit.code, QString::fromUtf8(output));
        return output;
    }

    // Answers the caller right after SIGTERM instead of waiting for the child to die. The drain
    // thread carries on and reaps the child later.
    void handleTimeout() {
        {
            std::lock_guard guard(lock_);
            if (didResume_) return;
            didTimeout_ = true;
        }
        if (child_->isRunning()) {
            child_->sendSignal(SIGTERM);
            auto self = shared_from_this();
            WatchdogQueue::shared().scheduleAfter(killDelay, [self] {
                if (self->child_->isRunning()) self->child_->sendSignal(SIGKILL);
            });
        }
        shellCountersAdd(&ShellCounters::timedOut, 1);
        // Whole seconds for the messages, rounded toward zero: 2.9 is logged as 2s.
        const qint64 whole = static_cast<qint64>(std::trunc(timeout_));
        writeJournal(static_cast<int>(JournalLevel::warning), QStringLiteral("shell"),
                     toolName() + QStringLiteral(" timed out after %1s.").arg(whole));
        logShellTimedOut(toolName(), whole);
        resumeOnce(ShellError::timedOut(command_, timeout_));
    }

    // Covers an exit that the drain thread has not reported 3 seconds after it stopped reading.
    // Does nothing if the caller was answered or the exit was recorded.
    void recoverLostExit() {
        {
            std::lock_guard guard(lock_);
            if (didResume_ || exited_) return;
        }
        // A child that closed its output but lives on is left to its time-out.
        if (child_->isRunning()) return;
        shellCountersAdd(&ShellCounters::lostExits, 1);
        writeJournal(static_cast<int>(JournalLevel::warning), QStringLiteral("shell"),
                     QStringLiteral("Recovered a lost exit notification for ") + toolName() +
                         QStringLiteral("."));
        logShellLostExitRecovered(toolName());
        markExited();
    }

    // The flag is tested and set under one lock, so of two racing threads only one takes the
    // callback. It is moved out and called unlocked, so it may take its time without blocking the
    // runner's other threads.
    void resumeOnce(RunOutcome outcome) {
        std::function<void(RunOutcome)> continuation;
        {
            std::lock_guard guard(lock_);
            if (didResume_) return;
            didResume_ = true;
            continuation = std::move(continuation_);
        }
        if (continuation) continuation(std::move(outcome));
    }

    const QString command_;
    const bool ignoreExitCode_;
    const double timeout_;
    std::unique_ptr<platform::ChildProcess> child_; // set once before any other thread sees the runner

    // Guards the flags, output_ and continuation_, which the drain thread and the watchdog
    // callbacks share.
    std::mutex lock_;
    bool didResume_ = false;
    bool didTimeout_ = false;
    bool exited_ = false;
    bool drained_ = false;
    bool overflowed_ = false;
    QByteArray output_;
    std::function<void(RunOutcome)> continuation_;
    const bool keepStandardError_;
};

} // namespace

// Sends SIGKILL at once, with no SIGTERM first. Holding the lock throughout keeps the raw pointers
// valid, since a runner's destructor must take it to leave the set.
void endRunningProcesses() {
    std::lock_guard guard(runningLock());
    for (ProcessRunner* runner : running())
        runner->kill();
}

void runProcess(const QString& command, const QStringList& args, bool ignoreExitCode, double timeoutSeconds,
                std::function<void(RunOutcome)> done, bool keepStandardError) {
    // Negative values and NaN become 0, an immediate deadline; positive infinity becomes 1e7
    // seconds, about 115 days.
    const double timeout =
        std::isfinite(timeoutSeconds) ? std::max(0.0, timeoutSeconds) : (timeoutSeconds > 0 ? 1e7 : 0.0);
    auto runner = std::make_shared<ProcessRunner>(command, ignoreExitCode, timeout, std::move(done),
                                                  keepStandardError);
    runner->launch(args);
}

} // namespace kestrova::core
