#pragma once

#include "core/TimedMonitor.h"
#include <optional>
#include <QObject>
#include <QTimer>

namespace kestrova::hardware {

// The GPU, battery and battery-health sampler.
// Not built yet: it samples nothing; start and stop keep its timer so scheduling behaves as it will.
class PowerMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    explicit PowerMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // GPU load in percent; absent while no reading exists.
    std::optional<double> gpuUsage() const { return gpuUsage_; }
    void setGpuUsage(std::optional<double> usage) { gpuUsage_ = usage; }

private:
    void refresh() {}

    QTimer timer_;
    std::optional<double> gpuUsage_;
};

} // namespace kestrova::hardware
