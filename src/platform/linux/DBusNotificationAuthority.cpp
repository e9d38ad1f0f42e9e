#include "platform/NotificationAuthority.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kestrova::platform {
namespace {

// A desktop without a notification service (or without a session bus) shows nothing; a service that
// answers GetServerInformation shows what the program posts.
class DBusNotificationAuthority final : public NotificationAuthority {
public:
    void requestAuthorization(std::function<void(bool)> done) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            if (done) done(false);
            return;
        }
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
        // Activatable services start on this call; a few seconds covers that, never the default 25 s.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [done = std::move(done)](QDBusPendingCallWatcher* w) {
                             const bool granted = !w->isError();
                             w->deleteLater();
                             if (done) done(granted);
                         });
    }
};

} // namespace

std::shared_ptr<NotificationAuthority> NotificationAuthority::makeDefault() {
    return std::make_shared<DBusNotificationAuthority>();
}

} // namespace kestrova::platform
