/*
 * Serves process queries from a map the test fills by pid. For the optional details, a missing
 * process and a present one with that field unset give the same nullopt, so callers cannot tell
 * them apart. Signals leave the map unchanged: a test plays an exit by erasing the entry.
 */
#pragma once

#include "platform/ProcessTable.h"

#include <cerrno>
#include <map>
#include <utility>

namespace kestrova::platform::fake {

// An in-memory process table. Processes are listed in pid order; signals are recorded, not sent.
class FakeProcessTable final : public ProcessTable {
public:
    struct Process {
        std::optional<QByteArray> name;
        std::optional<TaskInfo> task; // absent: the task info cannot be read
        std::optional<QByteArray> exe;
        std::optional<QString> scope;
        QStringList args;
        std::optional<quint64> proportional; // absent: unreadable
        int signalError = 0; // what sending a signal fails with (EPERM, …)
    };
    struct Sent {
        qint32 pid;
        int sig;
        std::optional<quint64> expectedStart;
        // Lets a test compare the recorded signals with an expected list in one step.
        bool operator==(const Sent&) const = default;
    };

    std::map<qint32, Process> processes;
    int cores = 4;
    qint32 self = 4242;
    std::vector<Sent> sent;

    // Adding a listed pid again replaces its name and task but keeps its other fields, such as exe
    // and signalError. The reference stays valid while further processes are added, as std::map
    // does not move its elements.
    Process& add(qint32 pid, QByteArray name, quint64 cpuNanos = 0, quint64 resident = 0) {
        Process& p = processes[pid];
        p.name = std::move(name);
        p.task = TaskInfo{cpuNanos, resident, 1000};
        return p;
    }

    std::vector<qint32> listPids() override {
        std::vector<qint32> out;
        for (const auto& [pid, p] : processes)
            out.push_back(pid);
        return out;
    }
    // Leaves out processes without task info, which listPids() still reports: with pids 1 and 2
    // and no task for 2, this gives only 1.
    std::vector<ProcessReading> readAll() override {
        std::vector<ProcessReading> out;
        for (const auto& [pid, p] : processes)
            if (p.task) out.push_back(ProcessReading{pid, *p.task, p.name});
        return out;
    }
    std::optional<QByteArray> shortName(qint32 pid) override {
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.name;
    }
    std::optional<quint64> proportionalBytes(qint32 pid) override {
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.proportional;
    }
    std::optional<TaskInfo> taskInfo(qint32 pid) override {
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.task;
    }
    std::optional<QByteArray> executablePath(qint32 pid) override {
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.exe;
    }
    QStringList commandLine(qint32 pid) override {
        const auto it = processes.find(pid);
        return it == processes.end() ? QStringList() : it->second.args;
    }
    std::optional<QString> appScope(qint32 pid) override {
        const auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.scope;
    }
    int activeCores() override { return cores; }
    qint32 ownPid() override { return self; }
    int sendSignal(qint32 pid, int sig, std::optional<quint64> expectedStart) override {
        // Recorded before the checks, so attempts that fail are in the list too.
        sent.push_back({pid, sig, expectedStart});
        const auto it = processes.find(pid);
        if (it == processes.end()) return ESRCH;
        // Guards against a reused pid: if the caller expects start time 1000 and the entry has
        // 2000, the target counts as gone. An unreadable task also fails here, while nullopt skips
        // the check.
        if (expectedStart && (!it->second.task || it->second.task->startTime != *expectedStart)) return ESRCH;
        // 0 unless the test set an error, so a known process accepts the signal by default.
        return it->second.signalError;
    }
};

} // namespace kestrova::platform::fake
