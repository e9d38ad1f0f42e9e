#pragma once

#include <QSet>
#include <QString>

namespace kestrova::progression {

// The counters of the progression profile that the rest of the program reads or writes.
struct RigStats {
    QSet<QString> sectionsVisited;  // section raw values
    qint64 storageSnapshots = 0;
    quint64 memoryFreed = 0;
    quint64 bestMemoryFreed = 0;
    qint64 boardsCleared = 0;

    friend bool operator==(const RigStats&, const RigStats&) = default;
};

} // namespace kestrova::progression
