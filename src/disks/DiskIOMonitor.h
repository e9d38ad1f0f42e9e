#pragma once

#include "core/TimedMonitor.h"
#include <QHash>
#include <QPair>
#include <QObject>
#include <QTimer>

namespace kestrova::disks {

// The per-process disk input/output sampler.
// Not built yet: it samples nothing; start and stop keep its timer so scheduling behaves as it will.
class DiskIOMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    explicit DiskIOMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // Read and write rates in bytes per second by process, rebuilt by every sample.
    const QHash<qint32, QPair<double, double>>& ratesByPid() const { return ratesByPid_; }
    void setRatesByPid(QHash<qint32, QPair<double, double>> rates) { ratesByPid_ = std::move(rates); }

private:
    void refresh() {}

    QTimer timer_;
    QHash<qint32, QPair<double, double>> ratesByPid_;
};

} // namespace kestrova::disks
