#pragma once

#include "platform/DisplaySleep.h"
#include "platform/PowerSource.h"
#include "platform/SystemPowerEvents.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace kestrova::platform::linux_ {

// UPower's OnBattery and power-profiles-daemon's ActiveProfile ("power-saver" is the power-saving
// mode), on the given bus (the system bus in the program). Answers are read when asked; a missing
// service answers wall power and no power saving.
class DBusPowerSource final : public QObject, public PowerSource {
    Q_OBJECT
public:
    explicit DBusPowerSource(QDBusConnection bus, QObject* parent = nullptr);
    bool onBattery() override;
    bool lowPowerMode() override;
    void observe(std::function<void()> changed) override;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void ownerChanged();

private:
    void notify();
    QDBusConnection bus_;
    bool connected_ = false;
    std::vector<std::function<void()>> observers_;
};

// The session's screen saver (freedesktop or GNOME) ActiveChanged signal: active means the displays
// are blanked. Observing first asks GetActive, so displays blanked before the start count as asleep.
class DBusDisplaySleep final : public QObject, public DisplaySleep {
    Q_OBJECT
public:
    explicit DBusDisplaySleep(QDBusConnection bus, QObject* parent = nullptr);
    void observe(std::function<void(bool)> changed) override;

private slots:
    void activeChanged(bool active);

private:
    void askActive(const QString& service, const QString& path);
    void report(bool asleep);

    QDBusConnection bus_;
    bool connected_ = false;
    // What the observers last heard; they start from awake.
    bool asleep_ = false;
    // Counts the signals; an answer to a question asked before the latest one is older than it.
    quint64 signalsSeen_ = 0;
    std::vector<std::function<void(bool)>> observers_;
};

// logind's PrepareForSleep(false): the machine has resumed.
class DBusSystemPowerEvents final : public QObject, public SystemPowerEvents {
    Q_OBJECT
public:
    explicit DBusSystemPowerEvents(QDBusConnection bus, QObject* parent = nullptr);
    void observeWake(std::function<void()> woke) override;

private slots:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection bus_;
    bool connected_ = false;
    std::vector<std::function<void()>> observers_;
};

} // namespace kestrova::platform::linux_
