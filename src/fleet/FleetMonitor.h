#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace kestrova::fleet {

// The peer browser and poller. Not built yet: it finds no peers; start and stop keep its poll timer.
class FleetMonitor : public QObject {
    Q_OBJECT
public:
    explicit FleetMonitor(QObject* parent = nullptr);

    void start(const QString& token, double seconds);
    void stop();
    bool isPolling() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

private:
    QString token_;
    QTimer timer_;
};

} // namespace kestrova::fleet
