#pragma once

#include <QString>
#include <optional>

namespace kestrova::core {

// One monitor's schedule: running every `seconds`, or stopped. Two running schedules are equal only
// with exactly the same seconds, so a re-applied plan re-times nothing that did not change.
class MonitorSchedule {
public:
    static MonitorSchedule running(double seconds) { return MonitorSchedule(seconds); }
    static MonitorSchedule stopped() { return MonitorSchedule(); }

    bool isRunning() const { return seconds_.has_value(); }
    std::optional<double> seconds() const { return seconds_; }

    friend bool operator==(const MonitorSchedule&, const MonitorSchedule&) = default;

    // "Kestrova.MonitorSchedule.running(3.0)" or "Kestrova.MonitorSchedule.stopped".
    QString description() const;

private:
    MonitorSchedule() = default;
    explicit MonitorSchedule(double seconds) : seconds_(seconds) {}
    std::optional<double> seconds_;
};

// Shortest decimal text that reads back as the same double, with ".0" on whole numbers.
QString shortestDecimal(double value);

} // namespace kestrova::core
