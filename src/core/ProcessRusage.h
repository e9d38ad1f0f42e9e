#pragma once

#include <QtGlobal>

namespace kestrova::core {

// One process's resource usage since it started.
struct ProcessRusage {
    quint64 diskBytesRead = 0;
    quint64 diskBytesWritten = 0;
    quint64 efficiencyNanos = 0;  // processor time at background priorities
    quint64 performanceNanos = 0; // processor time at interactive priorities
    quint64 unspecifiedNanos = 0; // processor time at default priority
};

} // namespace kestrova::core
