/*
 * Exposes interface samples to QML as bindable properties. The monitor is assigned from outside
 * through `packets`, and until then the getters work on an empty list. Properties that depend on
 * samples or on the idle setting share one notify signal, so a single emission refreshes them
 * together, while the fixed footnotes are constant and never announce a change.
 */
#pragma once

#include "network/NetworkInterfaceSample.h"
#include "network/NetworkTexts.h"
#include "network/PacketMonitor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::network {

// The Interfaces pane: one card per visible interface and the idle switch, over the stored setting.
class NetworkInterfacesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        kestrova::network::PacketMonitor* packets READ packetsObject WRITE setPackets NOTIFY packetsChanged)
    Q_PROPERTY(bool showIdle READ showIdle WRITE setShowIdle NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    Q_PROPERTY(bool idleSwitchShown READ idleSwitchShown NOTIFY changed)
    Q_PROPERTY(QString idleSwitchText READ idleSwitchText NOTIFY changed)
    Q_PROPERTY(QString footnoteCounting READ footnoteCounting CONSTANT)
    Q_PROPERTY(QString footnoteExcluded READ footnoteExcluded NOTIFY changed)
    Q_PROPERTY(QString footnoteSockets READ footnoteSockets CONSTANT)
public:
    // The defaults key for the idle setting; renaming it would orphan values already stored.
    static constexpr const char* showIdleKey = "networkShowIdleInterfaces";
    explicit NetworkInterfacesModel(QObject* parent = nullptr);
    PacketMonitor* packetsObject() const { return packets_; }
    void setPackets(PacketMonitor* m);
    // Reads the store on every call, so there is no member to keep in step; false when nothing is
    // stored.
    bool showIdle() const;
    void setShowIdle(bool on);
    QVariantList cards() const;
    bool reading() const;
    bool idleSwitchShown() const;
    QString idleSwitchText() const;
    QString footnoteCounting() const { return view::footnoteCounting(); }
    QString footnoteExcluded() const;
    QString footnoteSockets() const { return view::footnoteSockets(); }

signals:
    // Emitted when another monitor is assigned, followed at once by `changed`.
    void packetsChanged();
    void changed();

private:
    QList<NetworkInterfaceSample> all() const;
    // Not owned. It turns null by itself when the monitor is destroyed, so it is checked before
    // each use.
    QPointer<PacketMonitor> packets_;
    // The handle of the current monitor's sample connection, kept so that setPackets() can cut
    // exactly that one.
    QMetaObject::Connection wire_;
};

} // namespace kestrova::network
