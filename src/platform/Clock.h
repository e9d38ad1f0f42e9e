#pragma once

#include <QDateTime>
#include <chrono>
#include <memory>

namespace kestrova::platform {

// Wall time and a monotonic time, so that tests can move both.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;                        // UTC wall time
    virtual std::chrono::steady_clock::time_point steady() const = 0;

    static std::shared_ptr<Clock> makeDefault();
};

} // namespace kestrova::platform
