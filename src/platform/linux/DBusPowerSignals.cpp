/*
 * Turns D-Bus services for power, screen blanking and suspend into plain callbacks, using three
 * classes that share one pattern. Registering an observer stores it, and the first registration
 * made on a connected bus subscribes to the signals; connected_ keeps later ones from subscribing
 * twice. The power source sends its observers no value, so they query it again through blocking
 * property reads. The display class passes a state along and also asks for the initial one
 * asynchronously, while the wake class only forwards the end of a sleep.
 */
#include "platform/linux/DBusPowerSignals.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace kestrova::platform {
namespace linux_ {
namespace {

// The service names double as interface names in the calls below, so one constant fills both
// arguments.
const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kProfiles = QStringLiteral("net.hadess.PowerProfiles");
const QString kProfilesPath = QStringLiteral("/net/hadess/PowerProfiles");
// power-profiles-daemon 0.20 and later also answer under UPower's name.
const QString kProfilesNew = QStringLiteral("org.freedesktop.UPower.PowerProfiles");
const QString kProfilesNewPath = QStringLiteral("/org/freedesktop/UPower/PowerProfiles");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A blocking property read; an absent service or property gives an invalid variant.
QVariant readProperty(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                      const QString& name) {
    // Without a bus this returns at once, and the caller's conversion of the invalid variant gives
    // false or an empty string.
    if (!bus.isConnected()) return {};
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kProperties, QStringLiteral("Get"));
    call << interface << name;
    // Blocks the calling thread for up to 2000 ms if the service does not answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Properties.Get wraps its result in a D-Bus variant, so the value has to be unwrapped before
    // toBool or toString can read it.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

} // namespace

DBusPowerSource::DBusPowerSource(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

// An invalid variant converts to false, which is how a machine without UPower counts as running on
// wall power.
bool DBusPowerSource::onBattery() {
    return readProperty(bus_, kUPower, kUPowerPath, kUPower, QStringLiteral("OnBattery")).toBool();
}

bool DBusPowerSource::lowPowerMode() {
    QVariant profile = readProperty(bus_, kProfiles, kProfilesPath, kProfiles, QStringLiteral("ActiveProfile"));
    // The second name is asked only when the first gave nothing, so a call can make two blocking
    // reads and wait about 4 s in the worst case.
    if (!profile.isValid())
        profile = readProperty(bus_, kProfilesNew, kProfilesNewPath, kProfilesNew, QStringLiteral("ActiveProfile"));
    // An invalid profile becomes an empty string and compares unequal, so no daemon means no power
    // saving.
    return profile.toString() == QLatin1String("power-saver");
}

void DBusPowerSource::observe(std::function<void()> changed) {
    observers_.push_back(std::move(changed));
    // Without a bus the observer is still kept and connected_ stays false, so a later observe call
    // tries the subscription again.
    if (connected_ || !bus_.isConnected()) return;
    connected_ = true;
    const QString signal = QStringLiteral("PropertiesChanged");
    // QDBusConnection::connect finds the slot by its signature string at run time; renaming
    // propertiesChanged or changing its parameters compiles here but breaks the subscription.
    const char* slot = SLOT(propertiesChanged(QString, QVariantMap, QStringList));
    bus_.connect(kUPower, kUPowerPath, kProperties, signal, this, slot);
    bus_.connect(kProfiles, kProfilesPath, kProperties, signal, this, slot);
    bus_.connect(kProfilesNew, kProfilesNewPath, kProperties, signal, this, slot);
    // A service that starts or stops changes the answer as much as a property does.
    auto* watcher = new QDBusServiceWatcher(this);
    watcher->setConnection(bus_);
    watcher->setWatchedServices({kUPower, kProfiles, kProfilesNew});
    watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusPowerSource::ownerChanged);
}

void DBusPowerSource::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList& invalidated) {
    const QString key = interface == kUPower ? QStringLiteral("OnBattery") : QStringLiteral("ActiveProfile");
    // One slot serves all three subscriptions, and a path may carry other interfaces, whose
    // changes are dropped here.
    if (interface != kUPower && interface != kProfiles && interface != kProfilesNew) return;
    // The signal lists a property in changed with its new value, or in invalidated by name alone.
    // Either is enough, because observers get no value and read it afresh.
    if (changed.contains(key) || invalidated.contains(key)) notify();
}

void DBusPowerSource::ownerChanged() { notify(); }

void DBusPowerSource::notify() {
    for (auto& o : observers_) o();
}

DBusDisplaySleep::DBusDisplaySleep(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void DBusDisplaySleep::observe(std::function<void(bool)> changed) {
    observers_.push_back(std::move(changed));
    if (connected_ || !bus_.isConnected()) return;
    connected_ = true;
    const QString signal = QStringLiteral("ActiveChanged");
    const char* slot = SLOT(activeChanged(bool));
    const std::pair<QString, QString> savers[] = {
        {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver")},
        {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver")},
    };
    // Subscribed before asking, so no change falls between the answer and the first signal.
    for (const auto& [service, path] : savers) bus_.connect(service, path, service, signal, this, slot);
    // Both services are asked; one that is not running answers with an error, which the handler in
    // askActive ignores.
    for (const auto& [service, path] : savers) askActive(service, path);
}

void DBusDisplaySleep::askActive(const QString& service, const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive"));
    // Asking must not start a screen saver that is not running.
    call.setAutoStartService(false);
    // Being a child of this object, the watcher dies with it, so the handler's captured this
    // cannot dangle.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The count is copied when the question is sent. If it was 0 then and a signal has since
    // raised it to 1, the answer is stale and is discarded.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, askedAfter = signalsSeen_](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<bool> reply = *finished;
                // A signal that came after the question is newer than this answer.
                if (reply.isError() || askedAfter != signalsSeen_) return;
                // An answer is passed on only when it differs from the last reported state: with
                // asleep_ false, true is reported and false is dropped.
                if (reply.value() != asleep_) report(reply.value());
            });
}

void DBusDisplaySleep::activeChanged(bool active) {
    // Counted before reporting, so an answer still on its way is already outdated when the
    // observers run.
    ++signalsSeen_;
    report(active);
}

void DBusDisplaySleep::report(bool asleep) {
    asleep_ = asleep;
    for (auto& o : observers_) o(asleep);
}

DBusSystemPowerEvents::DBusSystemPowerEvents(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void DBusSystemPowerEvents::observeWake(std::function<void()> woke) {
    observers_.push_back(std::move(woke));
    if (connected_ || !bus_.isConnected()) return;
    connected_ = true;
    bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                 SLOT(prepareForSleep(bool)));
}

void DBusSystemPowerEvents::prepareForSleep(bool sleeping) {
    // logind sends true just before the machine sleeps and false after it resumes; only the second
    // is a wake.
    if (sleeping) return;
    for (auto& o : observers_) o();
}

} // namespace linux_

std::shared_ptr<PowerSource> PowerSource::makeDefault() {
    return std::make_shared<linux_::DBusPowerSource>(QDBusConnection::systemBus());
}

// Screen savers belong to the user's session, hence the session bus here, while UPower and logind
// are reached on the system bus.
std::shared_ptr<DisplaySleep> DisplaySleep::makeDefault() {
    return std::make_shared<linux_::DBusDisplaySleep>(QDBusConnection::sessionBus());
}

std::shared_ptr<SystemPowerEvents> SystemPowerEvents::makeDefault() {
    return std::make_shared<linux_::DBusSystemPowerEvents>(QDBusConnection::systemBus());
}

} // namespace kestrova::platform
