#pragma once

#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kestrova::core { class UserDefaults; }

namespace kestrova::fleet {

// The port the fleet server listens on: a stored whole number 0–65535 as it stands (0 is any free
// port), never stored is 0, anything else 51842. The server and the page's help both read this one.
quint16 fleetListenPort(const core::UserDefaults& defaults);

// The Fleet section's state and texts over the monitor and the server: the token field (saved when
// typing stops or on Return), the broadcast switch, the status lines, the pooled totals and the cards.
class FleetSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::fleet::FleetMonitor* monitor READ monitor WRITE setMonitor NOTIFY changed)
    Q_PROPERTY(kestrova::fleet::FleetBroadcaster* broadcaster READ broadcaster WRITE setBroadcaster NOTIFY changed)
    Q_PROPERTY(QString fleetToken READ fleetToken NOTIFY changed)
    Q_PROPERTY(bool tokenLoaded READ tokenLoaded NOTIFY changed)
    Q_PROPERTY(bool waitingForKeyring READ waitingForKeyring NOTIFY changed)
    Q_PROPERTY(QString tokenPlaceholder READ tokenPlaceholder NOTIFY changed)
    Q_PROPERTY(bool broadcastEnabled READ broadcastEnabled WRITE setBroadcastEnabled NOTIFY changed)
    Q_PROPERTY(bool controlsEnabled READ controlsEnabled NOTIFY changed)
    Q_PROPERTY(bool broadcasting READ broadcasting NOTIFY changed)
    Q_PROPERTY(QString broadcastHelp READ broadcastHelp NOTIFY changed)
    Q_PROPERTY(QString broadcastStatus READ broadcastStatus NOTIFY changed)
    Q_PROPERTY(QString serverError READ serverError NOTIFY changed)
    Q_PROPERTY(QString discoveryError READ discoveryError NOTIFY changed)
    Q_PROPERTY(QString discoveryStatus READ discoveryStatus NOTIFY changed)
    Q_PROPERTY(bool showTotals READ showTotals NOTIFY changed)
    Q_PROPERTY(QString livePeersValue READ livePeersValue NOTIFY changed)
    Q_PROPERTY(QString livePeersDetail READ livePeersDetail NOTIFY changed)
    Q_PROPERTY(QString fleetCPUValue READ fleetCPUValue NOTIFY changed)
    Q_PROPERTY(QString fleetMemoryValue READ fleetMemoryValue NOTIFY changed)
    Q_PROPERTY(QString fleetMemoryDetail READ fleetMemoryDetail NOTIFY changed)
    // Apart from the rest: the server's events (each batch of connections it takes) change its figures,
    // never a card, so they rebuild no card list.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(QString keyringWaitText READ keyringWaitText CONSTANT)
    Q_PROPERTY(QString privacyNote READ privacyNote CONSTANT)
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)
public:
    static constexpr int saveDelayMillis = 750;

    explicit FleetSection(QObject* parent = nullptr);

    // What re-applies the fleet settings (the application's services); set once at start-up.
    static void setSettingsApplier(std::function<void()> apply);
    // Tests give a store of their own; the program's is the standard one.
    void setDefaults(core::UserDefaults* defaults);

    FleetMonitor* monitor() const { return monitor_; }
    void setMonitor(FleetMonitor* monitor);
    FleetBroadcaster* broadcaster() const { return broadcaster_; }
    void setBroadcaster(FleetBroadcaster* broadcaster);

    QString fleetToken() const { return token_; }
    bool tokenLoaded() const { return tokenLoaded_; }
    // A read or a save of the token is with the keyring and has not come back.
    bool waitingForKeyring() const { return keyringCalls_ > 0; }
    QString tokenPlaceholder() const;
    bool broadcastEnabled() const;
    void setBroadcastEnabled(bool on);
    bool controlsEnabled() const { return !token_.isEmpty(); }
    bool broadcasting() const;
    int fleetPort() const;
    QString broadcastHelp() const;
    QString broadcastStatus() const;
    QString serverError() const;
    QString discoveryError() const;
    QString discoveryStatus() const;
    bool showTotals() const;
    QString livePeersValue() const;
    QString livePeersDetail() const;
    QString fleetCPUValue() const;
    QString fleetMemoryValue() const;
    QString fleetMemoryDetail() const;
    QVariantList cards() const;
    static QString introText();
    static QString keyringWaitText();
    static QString privacyNote();
    static QString emptyHint();

    // Each time the section comes on screen: the stored token into the field, once the keyring answers.
    Q_INVOKABLE void appear();
    // As appear, on the next turn of the event loop, never inside the binding that shows the page.
    Q_INVOKABLE void appearLater();
    Q_INVOKABLE void generate();
    Q_INVOKABLE void copy();
    // A keystroke in the field: saved once typing stops.
    Q_INVOKABLE void editToken(const QString& text);
    // Return in the field: saved now.
    Q_INVOKABLE void submitToken();

signals:
    void changed();
    void cardsChanged();

private:
    void setToken(const QString& text);
    void save();
    void apply();
    core::UserDefaults& defaults() const;

    QPointer<FleetMonitor> monitor_;
    QPointer<FleetBroadcaster> broadcaster_;
    QPointer<core::UserDefaults> defaults_;
    QString token_;
    bool tokenLoaded_ = false;
    bool dirty_ = false;
    int keyringCalls_ = 0;
    QTimer saveTimer_;
};

} // namespace kestrova::fleet
