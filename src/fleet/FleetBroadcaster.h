#pragma once

#include "fleet/FleetSnapshot.h"

#include <QObject>
#include <QString>
#include <functional>

namespace kestrova::fleet {

// The snapshot server. Not built yet: it records what it would serve but opens no socket.
class FleetBroadcaster : public QObject {
    Q_OBJECT
public:
    explicit FleetBroadcaster(QObject* parent = nullptr);

    // Port 0 means any free port.
    void start(quint16 port, const QString& token, std::function<FleetSnapshot()> snapshotProvider);
    void stop();

    bool isBroadcasting() const { return broadcasting_; }
    quint16 port() const { return port_; }
    QString error() const { return error_; }

private:
    bool broadcasting_ = false;
    quint16 port_ = 0;
    QString token_;
    QString error_;
    std::function<FleetSnapshot()> provider_;
};

} // namespace kestrova::fleet
