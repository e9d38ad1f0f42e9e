/*
 * Starts child processes with their output on a pipe and tracks them until they are reaped.
 * PosixSpawner::start() prepares arguments, descriptors and signal state, then wraps the new pid,
 * the pipe's read end and a pidfd, if there is one, in a PosixChild. Waiting only observes the
 * exit; reap() collects the status and stores it in exit_, which from then on stops signals. lock_
 * keeps reaping and signalling apart.
 */
#include "platform/Spawner.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kestrova::platform {
namespace {

// Called through syscall(2): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
int openPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int signalPidfd(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Without a pidfd (kernels before 5.3) the pid stays safe to signal until we reap it ourselves, because
// an unreaped child's pid cannot be reused; every signal is therefore checked against `reaped_`.
class PosixChild final : public ChildProcess {
public:
    // Takes ownership of both descriptors. The destructor closes them but neither stops nor reaps
    // the child.
    PosixChild(pid_t pid, int stdoutFd, int pidfd) : pid_(pid), stdout_(stdoutFd), pidfd_(pidfd) {}
    ~PosixChild() override {
        if (stdout_ >= 0) ::close(stdout_);
        if (pidfd_ >= 0) ::close(pidfd_);
    }

    pid_t pid() const override { return pid_; }
    int stdoutFd() const override { return stdout_; }
    int exitFd() const override { return pidfd_; }

    // Blocks without taking lock_, so other threads can still signal the child meanwhile. The exit
    // status is left for reap().
    bool waitForExit() override {
        if (pidfd_ >= 0) {
            // A pidfd becomes readable when its process exits; the -1 below means no time limit.
            pollfd p{pidfd_, POLLIN, 0};
            while (::poll(&p, 1, -1) < 0)
                if (errno != EINTR) return false;
            return true;
        }
        siginfo_t info{};
        // WNOWAIT leaves the exited child unreaped, so its pid stays reserved and its status can
        // still be collected.
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0) {
            if (errno == ECHILD) return true; // already reaped
            if (errno != EINTR) return false;
        }
        return true;
    }

    bool isRunning() override {
        std::lock_guard guard(lock_);
        if (exit_) return false;
        siginfo_t info{};
        if (wait(WEXITED | WNOHANG | WNOWAIT, info) != 0) return false;
        // With WNOHANG, waitid also succeeds when nothing has exited yet, and si_pid is then 0.
        return info.si_pid == 0;
    }

    std::optional<ChildExit> reap() override {
        std::lock_guard guard(lock_);
        // The kernel hands out the status once, so later calls get the stored copy.
        if (exit_) return exit_;
        siginfo_t info{};
        if (wait(WEXITED | WNOHANG, info) != 0 || info.si_pid == 0) return std::nullopt;
        const bool signaled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
        // si_status holds the signal number or the exit code, depending on the first field:
        // exit(3) gives {false, 3}, and death by SIGKILL gives {true, 9}.
        exit_ = ChildExit{signaled, info.si_status};
        return exit_;
    }

    bool sendSignal(int signal) override {
        std::lock_guard guard(lock_);
        // Once reaped, the pid may belong to another process. Holding lock_ from this check
        // through the kill keeps reap() from freeing the pid in between.
        if (exit_) return false;
        if (pidfd_ >= 0) return signalPidfd(pidfd_, signal) == 0;
        return ::kill(pid_, signal) == 0;
    }

private:
    // Callers hold lock_ and must pass WNOHANG, or a running child would keep the lock taken.
    int wait(int options, siginfo_t& info) {
        int result;
        do {
            result = pidfd_ >= 0
                         ? ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info, options)
                         : ::waitid(P_PID, static_cast<id_t>(pid_), &info, options);
        } while (result != 0 && errno == EINTR);
        return result;
    }

    const pid_t pid_;
    const int stdout_;
    const int pidfd_;
    std::mutex lock_;
    std::optional<ChildExit> exit_;
};

class PosixSpawner final : public Spawner {
public:
    bool isExecutable(const QString& path) const override {
        const QByteArray native = nativePath(path);
        struct stat st {};
        // The regular-file check is needed because directories can carry execute permission too.
        return !path.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
               ::access(native.constData(), X_OK) == 0;
    }

    SpawnResult spawn(const QString& path, const QStringList& args) override { return start(path, args, false); }
    SpawnResult spawnWithStandardError(const QString& path, const QStringList& args) override {
        return start(path, args, true);
    }

    SpawnResult start(const QString& path, const QStringList& args, bool keepStandardError) {
        // Paths and names in arguments are carried as NativePath text: each reaches the child as its own bytes.
        const QByteArray program = nativePath(path);
        std::vector<QByteArray> storage;
        storage.reserve(static_cast<size_t>(args.size()) + 1);
        storage.push_back(program);
        for (const QString& arg : args)
            storage.push_back(nativePath(arg));
        // argv points into the byte arrays in storage, so it is filled only after storage is
        // complete, and storage must outlive the spawn call.
        std::vector<char*> argv;
        for (QByteArray& item : storage)
            argv.push_back(item.data());
        argv.push_back(nullptr);

        int pipeFds[2];
        // O_CLOEXEC keeps both ends out of children that other threads start at the same time.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return failure(errno);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in the order added. The copy made by dup2 does not inherit
        // close-on-exec, so it survives into the program, and descriptors from 3 up can be closed
        // only after the pipe has been copied.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (keepStandardError)
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Nothing of ours (the D-Bus socket, journal descriptors) leaks into the tool.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        // The child starts with no blocked signals and default dispositions, whatever this thread has.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // Without these flags the mask and the default set stored above would be ignored.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t pid = 0;
        const int error =
            ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
        // The parent's write end is closed below as well; while it stayed open, a reader of the
        // pipe would never see end of file.
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pipeFds[1]);
        // posix_spawn returns its error number instead of setting errno.
        if (error != 0) {
            ::close(pipeFds[0]);
            return failure(error);
        }
        // The child has not been reaped yet, so its pid still refers to it here.
        const int pidfd = openPidfd(pid); // −1 on kernels without pidfds: then the pid is used
        return std::unique_ptr<ChildProcess>(std::make_unique<PosixChild>(pid, pipeFds[0], pidfd));
    }

private:
    static SpawnFailure failure(int error) {
        return SpawnFailure{error, QString::fromLocal8Bit(std::strerror(error))};
    }
};

} // namespace

std::shared_ptr<Spawner> Spawner::makeDefault() {
    return std::make_shared<PosixSpawner>();
}

} // namespace kestrova::platform
