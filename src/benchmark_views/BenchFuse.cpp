/*
 * Runs a countdown that can be cancelled, and times its steps against the host's uptime clock.
 * FuseCountdown has one wake-up pending at a time: each burning step arms the next, the last arms
 * the ignition hold, and the hold ends the run. Completion and cancelling both pass through end(),
 * which reports which of them happened.
 */
#include "benchmark_views/BenchFuse.h"

#include "platform/HostInfo.h"
#include "platform/Port.h"

#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {

std::optional<BenchFuseLength> benchFuseLengthFromRaw(int seconds) {
    for (const auto length : allBenchFuseLengths)
        if (int(length) == seconds) return length;
    return std::nullopt;
}

QString label(BenchFuseLength length) { return QString::number(int(length)) + u's'; }

namespace {
// Qt's timers stand still while the computer sleeps; looking at the uptime clock at least this often
// lets a step that came due during a sleep fire on waking.
constexpr std::chrono::milliseconds kLookEvery{250};

std::optional<double> uptimeNow() { return platform::port<platform::HostInfo>().uptimeSeconds(); }
} // namespace

QtFuseTimerSource::QtFuseTimerSource() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void QtFuseTimerSource::wakeAfter(std::chrono::milliseconds delay, std::function<void()> fire) {
    fire_ = std::move(fire);
    const auto now = uptimeNow();
    // Without an uptime reading there is no deadline, and the timer simply runs for the whole
    // delay.
    deadline_ = now ? std::optional<double>(*now + double(delay.count()) / 1000) : std::nullopt;
    timer_.start(deadline_ ? std::min(delay, kLookEvery) : delay);
}

void QtFuseTimerSource::check() {
    if (deadline_) {
        const auto now = uptimeNow();
        if (now && *now < *deadline_) {
            // Rounded up so that a remainder such as 0.4 ms waits 1 ms instead of restarting the
            // timer at zero.
            const auto left = std::chrono::milliseconds(qint64(std::ceil((*deadline_ - *now) * 1000)));
            timer_.start(std::min(left, kLookEvery));
            return;
        }
    }
    // The deadline and callback are cleared before the call because the callback may arm the next
    // step through wakeAfter().
    deadline_.reset();
    if (auto fire = std::move(fire_)) fire();
}

void QtFuseTimerSource::stop() {
    timer_.stop();
    fire_ = nullptr;
    deadline_.reset();
}

FuseCountdown::FuseCountdown(QObject* parent) : FuseCountdown(std::make_unique<QtFuseTimerSource>(), parent) {}

FuseCountdown::FuseCountdown(std::unique_ptr<FuseTimerSource> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {}

// The pending callback captures this object, so it must be dropped before the object goes.
FuseCountdown::~FuseCountdown() { timers_->stop(); }

void FuseCountdown::runFuseCountdown(int seconds, bool reduceMotion) {
    // A restart first reports the running countdown as finished(false).
    if (active_) cancel();
    active_ = true;
    emit activeChanged();
    total_ = seconds;
    reduce_ = reduceMotion;
    if (seconds < 1) ignite(reduceMotion ? stillHold : quickIgniteHold);
    else burn(seconds);
}

// Starting from 3, this announces 3, 2 and 1, one step apart, and then ignites.
void FuseCountdown::burn(int left) {
    emit phaseChanged(BenchFusePhase::burning(left, total_));
    // Each step's deadline is taken from its own start.
    timers_->wakeAfter(step, [this, left] {
        if (left > 1) burn(left - 1);
        else ignite(reduce_ ? stillHold : igniteHold);
    });
}

void FuseCountdown::ignite(std::chrono::milliseconds hold) {
    emit phaseChanged(BenchFusePhase::igniting());
    timers_->wakeAfter(hold, [this] { end(true); });
}

void FuseCountdown::cancel() {
    if (!active_) return;
    timers_->stop();
    end(false);
}

void FuseCountdown::end(bool completed) {
    // Cleared before the signals, so a cancel() called from a slot returns at once and does not
    // finish the run twice.
    active_ = false;
    emit activeChanged();
    emit finished(completed);
}

} // namespace kestrova::benchmark_views
