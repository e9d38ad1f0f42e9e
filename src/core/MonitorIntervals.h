#pragma once

namespace kestrova::core {

class UserDefaults;

// The eight base intervals in seconds that the user sets, each already defaulted, floored and capped.
struct MonitorIntervals {
    double cpu = 3;
    double network = 5;
    double packet = 2;
    double disk = 60;
    double sensor = 5;
    double stream = 2;
    double drive = 2;
    double token = 15;

    friend bool operator==(const MonitorIntervals&, const MonitorIntervals&) = default;
};

// No timer runs less often than once a day; larger values would overflow a timer's milliseconds.
inline constexpr double kMaxMonitorInterval = 86400;

// Reads "cpuRefreshInterval" … "tokenRefreshInterval" afresh. A value that is absent, not a number,
// not finite or not above 0 gives the key's default; the result is raised to the key's floor and
// capped at kMaxMonitorInterval.
MonitorIntervals loadMonitorIntervals(const UserDefaults& defaults);

} // namespace kestrova::core
