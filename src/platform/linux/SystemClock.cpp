/*
 * Supplies the default clock: UTC wall time for dates, and a monotonic time for measuring
 * intervals, which changes to the system time do not move.
 */
#include "platform/Clock.h"

namespace kestrova::platform {
namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point steady() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

std::shared_ptr<Clock> Clock::makeDefault() { return std::make_shared<SystemClock>(); }

} // namespace kestrova::platform
