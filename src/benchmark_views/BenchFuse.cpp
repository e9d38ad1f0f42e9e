#include "benchmark_views/BenchFuse.h"

namespace kestrova::benchmark_views {

std::optional<BenchFuseLength> benchFuseLengthFromRaw(int seconds) {
    for (const auto length : allBenchFuseLengths)
        if (int(length) == seconds) return length;
    return std::nullopt;
}

QString label(BenchFuseLength length) { return QString::number(int(length)) + u's'; }

QtFuseTimerSource::QtFuseTimerSource() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (auto fire = std::move(fire_)) fire();
    });
}

void QtFuseTimerSource::wakeAfter(std::chrono::milliseconds delay, std::function<void()> fire) {
    fire_ = std::move(fire);
    timer_.start(delay);
}

void QtFuseTimerSource::stop() {
    timer_.stop();
    fire_ = nullptr;
}

FuseCountdown::FuseCountdown(QObject* parent) : FuseCountdown(std::make_unique<QtFuseTimerSource>(), parent) {}

FuseCountdown::FuseCountdown(std::unique_ptr<FuseTimerSource> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {}

FuseCountdown::~FuseCountdown() { timers_->stop(); }

void FuseCountdown::runFuseCountdown(int seconds, bool reduceMotion) {
    if (active_) cancel();
    active_ = true;
    emit activeChanged();
    total_ = seconds;
    reduce_ = reduceMotion;
    if (seconds < 1) ignite(reduceMotion ? stillHold : quickIgniteHold);
    else burn(seconds);
}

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
    active_ = false;
    emit activeChanged();
    emit finished(completed);
}

} // namespace kestrova::benchmark_views
