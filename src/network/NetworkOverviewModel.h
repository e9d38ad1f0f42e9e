/*
 * Declares the QML face of two monitors that live elsewhere: QML assigns them, and the read-only
 * properties are computed from them on demand. Two signals divide the work, monitorsChanged for
 * the assignments and changed for everything derived from the monitors' data. A new derived
 * property should use changed, because the monitors' own signals are forwarded to that one.
 */
#pragma once

#include "network/NetworkMonitor.h"
#include "network/NetworkTexts.h"
#include "network/PacketMonitor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::network {

// The header and the Overview pane of both monitors.
class NetworkOverviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        kestrova::network::NetworkMonitor* network READ networkObject WRITE setNetwork NOTIFY monitorsChanged)
    Q_PROPERTY(
        kestrova::network::PacketMonitor* packets READ packetsObject WRITE setPackets NOTIFY monitorsChanged)
    Q_PROPERTY(QString rateInText READ rateInText NOTIFY changed)
    Q_PROPERTY(QString rateOutText READ rateOutText NOTIFY changed)
    Q_PROPERTY(QString packetsInText READ packetsInText NOTIFY changed)
    Q_PROPERTY(QString packetsOutText READ packetsOutText NOTIFY changed)
    Q_PROPERTY(bool sampling READ sampling NOTIFY changed)
    Q_PROPERTY(QString samplingText READ samplingText NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QVariantList rateInHistory READ rateInHistory NOTIFY changed)
    Q_PROPERTY(QVariantList rateOutHistory READ rateOutHistory NOTIFY changed)
    Q_PROPERTY(QVariantList packetsInHistory READ packetsInHistory NOTIFY changed)
    Q_PROPERTY(QVariantList packetsOutHistory READ packetsOutHistory NOTIFY changed)
    Q_PROPERTY(QVariantList trouble READ trouble NOTIFY changed)
    Q_PROPERTY(QString footnoteCounting READ footnoteCounting CONSTANT)
    Q_PROPERTY(QString footnoteExcluded READ footnoteExcluded NOTIFY changed)
    Q_PROPERTY(QString footnoteSockets READ footnoteSockets CONSTANT)
public:
    explicit NetworkOverviewModel(QObject* parent = nullptr);
    // Null until a monitor is assigned, and null again once the assigned one is destroyed.
    NetworkMonitor* networkObject() const { return network_; }
    PacketMonitor* packetsObject() const { return packets_; }
    void setNetwork(NetworkMonitor* m);
    void setPackets(PacketMonitor* m);

    QString rateInText() const;
    QString rateOutText() const;
    QString packetsInText() const;
    QString packetsOutText() const;
    bool sampling() const;
    // Built on sampling, so without a network monitor it gives the idle text.
    QString samplingText() const {
        return sampling() ? QStringLiteral("Sampling now") : QStringLiteral("Idle between samples");
    }
    QVariantList tiles() const;
    QVariantList rateInHistory() const;
    QVariantList rateOutHistory() const;
    QVariantList packetsInHistory() const;
    QVariantList packetsOutHistory() const;
    QVariantList trouble() const;
    // This text and footnoteSockets take nothing from the monitors, which is why their properties
    // are CONSTANT and work before any assignment.
    QString footnoteCounting() const { return view::footnoteCounting(); }
    QString footnoteExcluded() const;
    QString footnoteSockets() const { return view::footnoteSockets(); }

signals:
    void monitorsChanged();
    // One signal covers all derived properties, so a single sample makes every binding on them
    // read again.
    void changed();

private:
    void rewire();
    // The model does not own the monitors. QPointer becomes null when its object is destroyed, so
    // the null tests in the getters also cover a monitor that goes away first.
    QPointer<NetworkMonitor> network_;
    QPointer<PacketMonitor> packets_;
    // Handles of the current connections, kept so that rewire can undo exactly these; up to three
    // with both monitors set.
    QList<QMetaObject::Connection> wires_;
};

} // namespace kestrova::network
