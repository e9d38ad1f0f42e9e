/*
 * Keeps a wall time and a steady time side by side: advance() moves both, while setNow() moves the
 * wall time alone, so a test can play a clock change during which no time elapses.
 */
#pragma once

#include "platform/Clock.h"

namespace kestrova::platform::fake {

// A clock that moves only when told to.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC))
        : wall_(std::move(start)) {}
    QDateTime now() const override { return wall_; }
    std::chrono::steady_clock::time_point steady() const override { return steady_; }
    void advance(double seconds) {
        // The cast drops fractions of a millisecond: advance(0.0015) moves the wall time by 1 ms.
        wall_ = wall_.addMSecs(static_cast<qint64>(seconds * 1000.0));
        steady_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }
    void setNow(QDateTime t) { wall_ = std::move(t); }

private:
    QDateTime wall_;
    std::chrono::steady_clock::time_point steady_{};
};

} // namespace kestrova::platform::fake
