#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::benchmark_views {

// Where a pre-run fuse stands: burning with whole seconds left of a total, idle, or igniting.
class BenchFusePhase {
    Q_GADGET
    QML_VALUE_TYPE(benchFusePhase)
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(int left MEMBER left)
    Q_PROPERTY(int total MEMBER total)
public:
    enum class Kind { burning, idle, igniting };
    Q_ENUM(Kind)

    Kind kind = Kind::idle;
    int left = 0;
    int total = 0;

    static BenchFusePhase burning(int left, int total) { return {Kind::burning, left, total}; }
    static BenchFusePhase idle() { return {}; }
    static BenchFusePhase igniting() { return {Kind::igniting, 0, 0}; }

    friend bool operator==(const BenchFusePhase& a, const BenchFusePhase& b) {
        if (a.kind != b.kind) return false;
        return a.kind != Kind::burning || (a.left == b.left && a.total == b.total);
    }
};

enum class BenchFuseLength { three = 3, five = 5, ten = 10 };
inline constexpr std::array<BenchFuseLength, 3> allBenchFuseLengths{BenchFuseLength::three, BenchFuseLength::five,
                                                                    BenchFuseLength::ten};
// Exactly 3, 5 and 10 make a length.
std::optional<BenchFuseLength> benchFuseLengthFromRaw(int seconds);
QString label(BenchFuseLength length); // "3s", "5s", "10s"

// When the countdown's next step comes. The real one counts on the clock that keeps running while the
// computer sleeps; tests hand in a clock they advance themselves.
class FuseTimerSource {
public:
    virtual ~FuseTimerSource() = default;
    // Calls `fire` once, `delay` from now; a new call replaces the one pending.
    virtual void wakeAfter(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

class QtFuseTimerSource final : public FuseTimerSource {
public:
    QtFuseTimerSource();
    void wakeAfter(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void stop() override;

private:
    void check();

    QTimer timer_;
    std::function<void()> fire_;
    // The deadline on the uptime clock (seconds since boot, sleep included); none where it cannot be read.
    std::optional<double> deadline_;
};

// The countdown before a run: burning total…1 at one-second steps, each measured from its own start,
// then igniting for a short hold; `finished(true)` when it ran out, `finished(false)` at once on a cancel.
// It never publishes idle: putting the phase back is its owner's job.
class FuseCountdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit FuseCountdown(QObject* parent = nullptr);
    FuseCountdown(std::unique_ptr<FuseTimerSource> timers, QObject* parent = nullptr);
    ~FuseCountdown() override;

    static constexpr std::chrono::milliseconds step{1000};
    static constexpr std::chrono::milliseconds igniteHold{280};
    static constexpr std::chrono::milliseconds quickIgniteHold{160};
    static constexpr std::chrono::milliseconds stillHold{80};

    // Starts a countdown of `seconds` (under 1: straight to igniting); a running one is cancelled first.
    Q_INVOKABLE void runFuseCountdown(int seconds, bool reduceMotion);
    Q_INVOKABLE void cancel();
    bool active() const { return active_; }

signals:
    void phaseChanged(kestrova::benchmark_views::BenchFusePhase phase);
    void finished(bool completed);
    void activeChanged();

private:
    void burn(int left);
    void ignite(std::chrono::milliseconds hold);
    void end(bool completed);

    std::unique_ptr<FuseTimerSource> timers_;
    int total_ = 0;
    bool reduce_ = false;
    bool active_ = false;
};

} // namespace kestrova::benchmark_views
