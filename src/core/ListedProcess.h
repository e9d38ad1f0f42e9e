#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QtGlobal>
#include <algorithm>

namespace kestrova::core {

// A process as a sweep listed it. Process ids are reused; the start time tells the listed process from
// a later one that took over its id, so everything that may end up signalled is held as this pair.
struct ListedProcess {
    Q_GADGET
    Q_PROPERTY(qint32 pid MEMBER pid)
    Q_PROPERTY(quint64 startTime MEMBER startTime)
public:
    qint32 pid = 0;
    quint64 startTime = 0; // opaque, as the process table reads it

    bool operator==(const ListedProcess&) const = default;
};

inline size_t qHash(const ListedProcess& p, size_t seed = 0) noexcept {
    return qHashMulti(seed, p.pid, p.startTime);
}

// Pairs each pid with the start time beside it (the records that group processes keep the two side by
// side). Both lists are built together; a pid without a start time could not be told from a successor,
// so it is left out.
inline QList<ListedProcess> listedProcesses(const QList<qint32>& pids, const QList<quint64>& startTimes) {
    Q_ASSERT(pids.size() == startTimes.size());
    QList<ListedProcess> out;
    const qsizetype n = std::min(pids.size(), startTimes.size());
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append({pids[i], startTimes[i]});
    return out;
}

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::ListedProcess)
