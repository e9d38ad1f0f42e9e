#pragma once

#include "core/TimedMonitor.h"
#include <QHash>
#include <functional>
#include <QObject>
#include <QTimer>

namespace kestrova::hardware {

// The audio device and audio-client sampler.
// Not built yet: it samples nothing; start and stop keep its timer so scheduling behaves as it will.
class AudioMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    explicit AudioMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // Bytes written per second by process, asked for the processes it lists; set by the container.
    std::function<QHash<qint32, double>()> writeRateProvider;

private:
    void refresh() {}

    QTimer timer_;
};

} // namespace kestrova::hardware
