#pragma once

namespace kestrova::core {

// A sampling service the monitor coordinator starts, re-times and stops. Implementations live for the
// whole process; the coordinator never owns them.
class TimedMonitor {
public:
    virtual ~TimedMonitor() = default;
    // Samples once at once, then every `seconds`; replaces any running timer.
    virtual void start(double seconds) = 0;
    // Stops sampling; stopping a stopped monitor does nothing.
    virtual void stop() = 0;
};

} // namespace kestrova::core
