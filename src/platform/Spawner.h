#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <variant>

namespace kestrova::platform {

// How a child ended: its exit status, or the signal that killed it.
struct ChildExit {
    bool signaled = false;
    int code = 0; // exit status, or signal number when signaled
};

// One started child. Its standard input is /dev/null, standard error is discarded (unless asked for), and it inherits no
// descriptor beyond 0–2. Signals never reach a child that has been reaped, so a reused pid is never hit.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual pid_t pid() const = 0;
    // Reading end of the child's standard output (owned by this object).
    virtual int stdoutFd() const = 0;
    // A descriptor that becomes readable once the child has ended (a pidfd), or −1 when there is none;
    // then waitForExit() is the way to learn of the end.
    virtual int exitFd() const = 0;
    // Blocks until the child has ended, without reaping it; false when the end cannot be observed.
    virtual bool waitForExit() = 0;
    // True while the child has not ended.
    virtual bool isRunning() = 0;
    // Collects the exit status once the child has ended (later calls return the same); absent while it runs.
    virtual std::optional<ChildExit> reap() = 0;
    // Sends `signal` unless the child has already been reaped; false when nothing was sent.
    virtual bool sendSignal(int signal) = 0;
};

struct SpawnFailure {
    int error = 0; // errno
    QString message;
};

using SpawnResult = std::variant<std::unique_ptr<ChildProcess>, SpawnFailure>;

// Starts external programs (posix_spawn with pidfds on Linux).
class Spawner {
public:
    virtual ~Spawner() = default;
    // A regular file the caller may execute.
    virtual bool isExecutable(const QString& path) const = 0;
    // Starts `path` with `args` (argv[0] is the path itself). The path and every argument reach the child
    // as the bytes NativePath gives for them, so a file name that is not UTF-8 arrives as itself.
    virtual SpawnResult spawn(const QString& path, const QStringList& args) = 0;
    // The same start with the child's standard error joined to its standard output, for a tool whose
    // failure message is worth showing.
    virtual SpawnResult spawnWithStandardError(const QString& path, const QStringList& args) {
        return spawn(path, args);
    }

    static std::shared_ptr<Spawner> makeDefault();
};

} // namespace kestrova::platform
