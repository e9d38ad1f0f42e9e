#pragma once

#include "platform/ProcessTable.h"

#include <QString>
#include <chrono>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace kestrova::platform::linux_ {

// Fields of /proc/PID/stat that the process table uses.
struct ProcStat {
    std::string_view name;     // the kernel's short name, as in /proc/PID/comm; a view into the text read
    bool kernelThread = false; // PF_KTHREAD
    quint64 utimeTicks = 0;
    quint64 stimeTicks = 0;
    quint64 startTicks = 0;
    quint64 rssPages = 0; // the kernel's estimate; the table takes statm's exact count where it can
    quint64 threads = 0; // field 20; 0 when malformed
    // Nice (field 19) and scheduling policy (field 41); known only when the line reaches field 41.
    int nice = 0;
    int policy = 0;
    bool scheduling = false;
};

// Processes from /proc under root (default "/"); signals go to the real processes of those ids.
class ProcProcessTable final : public ProcessTable {
public:
    // Stat files the sweep may keep open at most (fewer when the descriptor limit is low), however many
    // processes run: the rest of the program holds about a hundred files, and the whole must stay far
    // below a desktop's usual limit of 1,024 with thousands of processes listed. The processes beyond it
    // have their files opened afresh at each sweep.
    static constexpr std::size_t kMaxHeldFiles = 96;

    explicit ProcProcessTable(QString root = QStringLiteral("/"));
    ~ProcProcessTable() override;
    ProcProcessTable(const ProcProcessTable&) = delete;
    ProcProcessTable& operator=(const ProcProcessTable&) = delete;

    std::vector<qint32> listPids() override;
    std::vector<ProcessReading> readAll() override;
    std::optional<QByteArray> shortName(qint32 pid) override;
    std::optional<TaskInfo> taskInfo(qint32 pid) override;
    std::optional<QByteArray> executablePath(qint32 pid) override;
    QStringList commandLine(qint32 pid) override;
    std::optional<QString> appScope(qint32 pid) override;
    std::optional<quint64> proportionalBytes(qint32 pid) override; // smaps_rollup "Pss"
    int activeCores() override;
    qint32 ownPid() override;
    int sendSignal(qint32 pid, int sig, std::optional<quint64> expectedStart) override;

    // Absent when the line is truncated or a number is malformed.
    static std::optional<ProcStat> parseStat(std::string_view text);
    // The app-launch unit of a /proc/PID/cgroup text (app-….scope, app-…@….service, snap.….scope).
    static std::optional<QString> appScopeOf(std::string_view cgroupText);

    // What the last sweep read of each user process's stat, for a reader that needs the same figures in the
    // same seconds (the disk input/output pass), so that the kernel does not write every stat line twice.
    struct SweptProcess {
        qint32 pid = 0;
        quint64 cpuNanos = 0;
        int policy = 0;
        int nice = 0;
    };
    struct Sweep {
        std::chrono::steady_clock::time_point at; // when the sweep began
        std::vector<SweptProcess> processes;     // ascending pid; lines without the scheduling fields left out
        std::vector<qint32> kernelThreads;        // the pids it found to be kernel threads
    };
    // Nothing before the first sweep.
    std::optional<Sweep> lastSweep() const;

    // How many stat files the sweep keeps open between sweeps, and the most it will keep.
    std::size_t heldFiles() const;
    std::size_t heldFileLimit() const { return heldLimit_; }
    void setHeldFileLimit(std::size_t limit); // for tests; files above it are closed at the next sweep

    // How many processes the last sweep carried over unread because they had not run since it last
    // read them, and how old such a reading may grow before the sweep reads the stat line again.
    std::size_t quietProcesses() const;
    void setQuietRefresh(std::chrono::milliseconds age); // for tests

    // Whether the last sweep listed /proc. It does not when no process or thread was created since the
    // sweep before (the newest id, /proc/loadavg's last field, is the one that sweep saw): the processes
    // are then the ones it found, less those that ended.
    bool listedLastSweep() const;
    // For tests: what stands for /proc/loadavg's newest id (absent: unknown, so every sweep lists).
    void setNewestPidReader(std::function<std::optional<quint64>()> reader);

    // The run time in nanoseconds (the first field of /proc/PID/schedstat); absent when malformed, or 0,
    // which is what a kernel without scheduler statistics writes.
    static std::optional<quint64> parseRunNanos(std::string_view text);
    // The resident pages of a /proc/PID/statm text (its second field); absent when malformed.
    static std::optional<quint64> parseStatmResident(std::string_view text);

private:
    // One pid as the last sweep found it.
    struct Known {
        qint32 pid = 0;
        int fd = -1; // its stat file, kept open for the next sweep
        bool kernelThread = false;
        bool taken = false; // carried into the sweep under way
        quint64 startTicks = 0;
        QByteArray name;
        quint64 cpuNanos = 0;
        qint16 nice = 0;
        qint8 policy = -1; // -1: the line had no scheduling fields
        // A single-threaded process is watched through its schedstat instead: fd is that file, runNanos
        // what it said just before stat was read at statAt. Without it, fd is the stat file.
        bool fdIsSchedstat = false;
        quint64 runNanos = 0;
        quint64 residentBytes = 0;
        quint64 threads = 0;
        std::chrono::steady_clock::time_point statAt{};
        // The stat line's estimate of the resident pages when statm's exact count was read at residentAt.
        quint64 estimatePages = 0;
        std::chrono::steady_clock::time_point residentAt{};
    };

    // f(dirFd, pid) for each pid under /proc, in the listing's order; dirFd is the open /proc, for reads
    // relative to it.
    template <class F> void forEachPid(F&& f);
    std::optional<ProcStat> readStat(qint32 pid, std::string& buf) const;
    std::optional<quint64> newestPid() const;
    std::optional<ProcStat> readStatAt(int dirFd, qint32 pid, std::string& buf) const;
    TaskInfo toTaskInfo(const ProcStat& s) const;
    Known* findKnown(qint32 pid, std::size_t& cursor);
    std::size_t closeHeld(std::vector<Known>& entries);
    // Closes every kept file and lowers the limit; false when none was open.
    bool releaseHeld(std::size_t& held);

    // The steps of readAll. A sweep reads the last sweep's pids again (sweepKnown) or lists /proc
    // (sweepListed); readOne reads one pid, carrying a process that has not run since (carryQuiet) or
    // reading its stat line (readStatLine) and keeping what it read for the next sweep (keepRead).
    struct SweepPass;
    int openForSweep(SweepPass& pass, int dirFd, const char* path);
    bool carryQuiet(SweepPass& pass, qint32 pid, Known& prev, int& schedFd, std::optional<quint64>& run);
    std::optional<ProcStat> readStatLine(SweepPass& pass, int dirFd, qint32 pid, const Known* prev, int& fd);
    void keepRead(SweepPass& pass, int dirFd, qint32 pid, const Known* prev, ProcStat& s, int fd, int schedFd,
                  std::optional<quint64> run);
    void readOne(SweepPass& pass, int dirFd, qint32 pid);
    void sweepKnown(SweepPass& pass, int procFd);
    void sweepListed(SweepPass& pass);
    void forgetEnded(bool ascending);

    QString root_;
    std::string procDir_;
    quint64 clockTicks_;
    quint64 pageSize_;
    // A sweep at a time: the remembered pids and their open files are the sweeps' shared state.
    mutable std::mutex sweepMutex_;
    // Ascending pid. Kernel threads are most of /proc on a quiet machine and never become user
    // processes: the sweep remembers them and reads them again only every few passes, which catches an
    // id reused by a user process long before the kernel's id counter could wrap round to it twice.
    // Opening a stat file costs the kernel as much as generating it, so a user process's file stays
    // open and is read again from its start; the kernel fails that read (ESRCH) once the process has
    // ended, even when a new process has since taken its id, and the start time is checked as well.
    std::vector<Known> known_;
    std::vector<Known> next_;
    std::vector<char> listing_; // the getdents64 buffer
    bool procfs_ = false;       // descriptors are kept only on the real /proc, never on a fixture tree
    std::size_t heldLimit_ = 0;
    unsigned sweeps_ = 0;
    std::chrono::steady_clock::time_point sweptAt_;
    std::chrono::milliseconds quietRefresh_{10'000};
    std::size_t quiet_ = 0;
    // The newest id is the reader's namespace's, the listing that of /proc's: they are compared only when
    // /proc/self is this process.
    bool ownNamespace_ = false;
    std::function<std::optional<quint64>()> newestPidReader_;
    std::optional<quint64> newestPid_; // as the last sweep began
    bool listed_ = false;
};

} // namespace kestrova::platform::linux_
