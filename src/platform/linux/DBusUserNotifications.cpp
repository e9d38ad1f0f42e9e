#include "platform/linux/DBusUserNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace kestrova::platform::linux_ {

DBusUserNotifications::DBusUserNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusUserNotifications::~DBusUserNotifications() = default;

void DBusUserNotifications::post(const Content& content) {
    if (!bus_.isConnected()) return;
    QString body = content.subtitle;
    if (!content.body.isEmpty()) body += (body.isEmpty() ? QString() : QStringLiteral("\n")) + content.body;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(content.critical ? 2 : 1));
    if (content.critical)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("dialog-warning"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("com.vond.Kestrova"));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Kestrova") << ids_->value(content.identifier) << QStringLiteral("utilities-system-monitor")
         << content.title << body << QStringList() << hints << qint32(-1);
    // An activatable server starts on this call; the answer comes back on the main thread.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [ids = ids_, identifier = content.identifier](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<quint32> reply = *w;
                         if (!reply.isError() && reply.value() != 0) ids->insert(identifier, reply.value());
                         w->deleteLater();
                     });
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {

std::shared_ptr<UserNotifications> UserNotifications::makeDefault() {
    return std::make_shared<linux_::DBusUserNotifications>();
}

} // namespace kestrova::platform
