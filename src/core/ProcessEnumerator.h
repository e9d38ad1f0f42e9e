#pragma once

#include "core/AppUsage.h"
#include "core/ProcessSample.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <chrono>
#include <optional>
#include <vector>

namespace kestrova::core {

// Lists the running processes and sweeps them. Stateless: the caller carries the baseline from one
// sweep to the next.
namespace ProcessEnumerator {

struct Identity {
    QByteArray commandBytes; // the short name as read, followed by one NUL; empty when unreadable
    QString command;         // that name, or "pid <id>"
    QString name;            // display name
    std::optional<QUrl> bundleURL;
};

struct CPUBaseline {
    struct Process {
        quint64 time = 0;      // user + system time, nanoseconds
        quint64 startTime = 0; // to tell a listed process from a successor
        Identity identity;
    };
    QHash<qint32, Process> processes;                          // by pid
    std::optional<std::chrono::steady_clock::time_point> date; // absent in an empty baseline
};

struct Sample {
    QList<ProcessSample> processes; // in the order the kernel listed them
    CPUBaseline baseline;
};

std::vector<qint32> listPIDs();
std::optional<QString> processName(qint32 pid);
Sample sample(const CPUBaseline& previous);
// The identity of the process under `pid` that started at `startTime`; name is the short name read in this
// sweep (absent when unreadable), previous the identity of the same process (pid and start) last sweep.
Identity identity(qint32 pid, quint64 startTime, const Identity* previous, const std::optional<QByteArray>& name);

} // namespace ProcessEnumerator

// One application per bundle (by its path) or, outside any bundle, per process name; first-met order.
QList<AppUsage> groupAppUsages(const QList<ProcessSample>& processes);
// Higher cpu first, compared to one decimal; ties by lower pid (processes) or id text (apps).
bool rankProcesses(const ProcessSample& a, const ProcessSample& b);
bool rankAppUsages(const AppUsage& a, const AppUsage& b);

} // namespace kestrova::core
