#pragma once

#include "platform/ProcessTable.h"

#include <QString>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace kestrova::platform::linux_ {

// Fields of /proc/PID/stat that the process table uses.
struct ProcStat {
    QByteArray name;           // the kernel's short name, as in /proc/PID/comm
    bool kernelThread = false; // PF_KTHREAD
    quint64 utimeTicks = 0;
    quint64 stimeTicks = 0;
    quint64 startTicks = 0;
    quint64 rssPages = 0;
};

// Processes from /proc under root (default "/"); signals go to the real processes of those ids.
class ProcProcessTable final : public ProcessTable {
public:
    explicit ProcProcessTable(QString root = QStringLiteral("/"));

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

private:
    // f(dirFd, pid) for each pid under /proc; dirFd is the open /proc, for reads relative to it.
    template <class F> void forEachPid(F&& f);
    std::optional<ProcStat> readStat(qint32 pid, std::string& buf) const;
    std::optional<ProcStat> readStatAt(int dirFd, qint32 pid, std::string& buf) const;
    TaskInfo toTaskInfo(const ProcStat& s) const;

    QString root_;
    std::string procDir_;
    quint64 clockTicks_;
    quint64 pageSize_;
    // Kernel threads are most of /proc on a quiet machine and never become user processes: the sweep
    // remembers them (id → start time) and reads them again only every few passes, which catches an id
    // reused by a user process long before the kernel's id counter could wrap round to it twice.
    std::mutex kernelMutex_;
    std::unordered_map<qint32, quint64> kernelThreads_;
    unsigned sweeps_ = 0;
};

} // namespace kestrova::platform::linux_
