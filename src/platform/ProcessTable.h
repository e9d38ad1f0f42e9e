#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::platform {

// What one sweep needs of a process, read in one go.
struct TaskInfo {
    quint64 cpuNanos = 0; // user + system time
    quint64 residentBytes = 0;
    quint64 startTime = 0; // opaque; equal values mean the same process
};

struct ProcessReading {
    qint32 pid = 0;
    TaskInfo task;
    std::optional<QByteArray> shortName; // absent when unreadable
};

// The processes of this machine. Kernel threads are not processes and are never listed.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    virtual std::vector<qint32> listPids() = 0;        // all above 0, in the kernel's order
    virtual std::vector<ProcessReading> readAll() = 0; // processes whose task info was read in full
    virtual std::optional<QByteArray> shortName(qint32 pid) = 0;
    virtual std::optional<TaskInfo> taskInfo(qint32 pid) = 0;
    virtual std::optional<QByteArray> executablePath(qint32 pid) = 0;
    virtual QStringList commandLine(qint32 pid) = 0;         // empty when unreadable
    virtual std::optional<QString> appScope(qint32 pid) = 0; // the systemd unit of an app launch
    // The process's proportional share of memory: a page it shares with n processes counts 1/n, so the
    // shares of all processes add up to what the machine holds. Absent where it cannot be read (another
    // user's process for an unprivileged reader).
    virtual std::optional<quint64> proportionalBytes(qint32 pid) = 0;
    virtual int activeCores() = 0;
    virtual qint32 ownPid() = 0;
    // Sends sig; with expectedStart, refuses (ESRCH) a process that is no longer the one listed.
    // Returns 0 or the error number.
    virtual int sendSignal(qint32 pid, int sig, std::optional<quint64> expectedStart) = 0;

    static std::shared_ptr<ProcessTable> makeDefault();
};

} // namespace kestrova::platform
