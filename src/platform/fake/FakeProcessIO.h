#pragma once

#include "platform/ProcessIO.h"

#include <QHash>

namespace kestrova::platform::fake {

// A process list with counters set by the test; pids missing from `readings` read as gone.
class FakeProcessIO final : public ProcessIO {
public:
    std::vector<qint32> listPIDs() override { return pids; }
    ProcessIOReading read(qint32 pid) override { return readings.value(pid); }

    std::vector<qint32> pids;
    QHash<qint32, ProcessIOReading> readings;
};

} // namespace kestrova::platform::fake
