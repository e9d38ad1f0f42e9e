/*
 * Keeps the latest power sample and a short GPU history for C++ callers and QML views. The static
 * readers touch no member, which lets them run on a worker thread; refresh() starts them there and
 * publish() moves their Sample into the members. An absent value is an empty optional in C++ and
 * an invalid QVariant in QML.
 */
#pragma once

#include "core/BatteryStatus.h"
#include "core/TimedMonitor.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QTimer>
#include <QVariant>
#include <optional>

namespace kestrova::hardware {

// Charge cycles and capacities of the system battery.
struct BatteryHealthInfo {
    qint64 cycleCount = 0;
    qint64 designCapacity = 0; // always > 0
    qint64 currentCapacity = 0;
    bool operator==(const BatteryHealthInfo&) const = default;
};

// The GPU, battery and battery-health sampler.
class PowerMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The power monitor is one of the program's services")
    // Views read absent values as undefined.
    Q_PROPERTY(QVariant gpuUsage READ gpuUsageVariant NOTIFY sampleChanged)
    Q_PROPERTY(QList<double> gpuHistory READ gpuHistory NOTIFY sampleChanged)
    Q_PROPERTY(QVariant battery READ batteryVariant NOTIFY sampleChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    // The results of one pass, carried whole from the worker to publish(). Its parts are absent
    // independently: a machine without a battery can still report GPU load.
    struct Sample {
        std::optional<double> gpu;
        std::optional<core::BatteryStatus> battery;
        std::optional<BatteryHealthInfo> batteryHealth;
    };

    explicit PowerMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    // Tells of the timer, not of a sample under way: publish() does not look at the timer, so a
    // result that arrives after stop() is still stored and signalled.
    bool isRunning() const { return timer_.isActive(); }
    // Converts the timer's milliseconds back to seconds, so 2500 gives 2.5. QTimer keeps its
    // interval when stopped, so this still answers after stop(); before the first start() it is 0.
    double interval() const { return timer_.interval() / 1000.0; }

    // One sample off the main thread, then publication; dropped while a sample is being taken.
    void refresh();

    static std::optional<double> readGPUUtilization();
    static std::optional<core::BatteryStatus> readBattery();
    static std::optional<BatteryHealthInfo> readBatteryHealth();

    // GPU load in percent; absent while no reading exists.
    std::optional<double> gpuUsage() const { return gpuUsage_; }
    // Replaces the stored value alone: the history gets no entry, sampleChanged is not emitted,
    // and the next publish() overwrites it.
    void setGpuUsage(std::optional<double> usage) { gpuUsage_ = usage; }
    // Oldest reading first. The reference is to the live member, which publish() alters, so copy
    // the list to keep one state of it.
    const QList<double>& gpuHistory() const { return gpuHistory_; }
    const std::optional<core::BatteryStatus>& battery() const { return battery_; }
    const std::optional<BatteryHealthInfo>& batteryHealth() const { return batteryHealth_; }
    bool isLoading() const { return isLoading_; }

    // Tests presence, not the number: an idle GPU at 0.0 still yields a valid QVariant.
    QVariant gpuUsageVariant() const { return gpuUsage_ ? QVariant(*gpuUsage_) : QVariant(); }
    QVariant batteryVariant() const { return battery_ ? QVariant::fromValue(*battery_) : QVariant(); }

    // Counts readings, not time: with a reading every 2 seconds, 60 entries span about two
    // minutes.
    static constexpr int historyLimit = 60;

signals:
    void sampleChanged();
    void isLoadingChanged();

private:
    void publish(const Sample& sample);

    QTimer timer_;
    std::optional<double> gpuUsage_;
    QList<double> gpuHistory_;
    std::optional<core::BatteryStatus> battery_;
    std::optional<BatteryHealthInfo> batteryHealth_;
    // Raised by refresh() and lowered by publish(); the worker never touches it.
    bool isLoading_ = false;
};

} // namespace kestrova::hardware
