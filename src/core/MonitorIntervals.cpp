/*
 * Reads the eight refresh intervals from the user defaults, each with its own fallback and floor.
 * One helper cleans them all, so a bad stored value can neither stop a monitor nor make it run
 * faster than its floor allows.
 */
#include "core/MonitorIntervals.h"

#include "core/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace kestrova::core {
namespace {

double readInterval(const UserDefaults& defaults, const char* key, double fallback, double floor) {
    // A never-stored key, a text or a flag reads as 0, which means the default.
    const double stored = defaults.doubleValue(QString::fromLatin1(key)).value_or(0);
    const double value = std::isfinite(stored) && stored > 0 ? stored : fallback;
    // For the disk key, a stored 0 becomes 60, 4 is raised to 10 and 100000 is cut to 86400.
    return std::min(kMaxMonitorInterval, std::max(floor, value));
}

} // namespace

MonitorIntervals loadMonitorIntervals(const UserDefaults& defaults) {
    MonitorIntervals i;
    i.cpu = readInterval(defaults, "cpuRefreshInterval", 3, 1);
    i.network = readInterval(defaults, "networkRefreshInterval", 5, 1);
    i.packet = readInterval(defaults, "packetRefreshInterval", 2, 1);
    i.disk = readInterval(defaults, "diskRefreshInterval", 60, 10);
    i.sensor = readInterval(defaults, "sensorRefreshInterval", 5, 1);
    i.stream = readInterval(defaults, "streamRefreshInterval", 2, 1);
    i.drive = readInterval(defaults, "driveRefreshInterval", 2, 1);
    i.token = readInterval(defaults, "tokenRefreshInterval", 15, 5);
    return i;
}

} // namespace kestrova::core
