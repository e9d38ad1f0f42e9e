#pragma once

#include "core/ShellError.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace kestrova::core {

// Counters shared by every gate, read together under the one lock that guards them.
struct ShellCounters {
    std::int64_t running = 0;   // admitted and not yet released, across all gates
    std::int64_t queued = 0;    // waiting in some gate
    std::int64_t timedOut = 0;  // runs whose time-out fired before they resolved
    std::int64_t lostExits = 0; // runs finished by the lost-exit recovery
};

// Admission gate for external commands: at most six children of one gate run at once, further callers
// wait first-in-first-out. Every external tool the program starts goes through a Shell.
class Shell {
public:
    static constexpr int maxConcurrent = 6;
    static constexpr int maxArguments = 4000;
    static constexpr std::int64_t maxOutputBytes = std::int64_t(64) * 1024 * 1024;

    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The process-wide gate, created on first use.
    static Shell& shared();

    // Runs `command` (an absolute executable path) with `args` (without the program name) and gives the
    // child's standard output as text, decoded as UTF-8 with replacement characters. The future fails with
    // ShellError. It never blocks the calling thread; a child outliving its caller's interest keeps running
    // until it ends or its time-out kills it.
    // With `keepStandardError` the child's standard error joins its output (under the same bound), so a
    // failed command's own message reaches ShellError's output.
    QFuture<QString> run(const QString& command, const QStringList& args, bool ignoreExitCode,
                         double timeoutSeconds, bool keepStandardError = false);

    // The same run, giving standard output as the bytes the child wrote (for output that names files).
    QFuture<QByteArray> runRaw(const QString& command, const QStringList& args, bool ignoreExitCode,
                               double timeoutSeconds, bool keepStandardError = false);

    // Convenience for worker threads: waits for run() and returns its text or throws ShellError. Never call
    // it from a continuation of another run: that thread may be the one that has to deliver this result.
    QString runBlocking(const QString& command, const QStringList& args, bool ignoreExitCode,
                        double timeoutSeconds);

    // Admission, exposed for callers that hold a slot across several steps. `onAdmitted` runs once the
    // caller holds a slot (at once, on this thread, when one is free; otherwise on the releasing thread).
    // Each admission must be matched by exactly one release().
    void acquire(std::function<void()> onAdmitted);
    void release();

    // This gate's own state, for tests and diagnostics.
    std::int64_t active() const;
    std::int64_t waiting() const;

    static ShellCounters counters();

    // Ends every child still running (each is killed; its run fails as it ends). Called as the program
    // quits: a `du` over a large folder or a tool stuck on a dead mount must not outlive it.
    static void endRunning();

    struct Gate;

private:
    std::shared_ptr<Gate> gate_;
};

} // namespace kestrova::core
