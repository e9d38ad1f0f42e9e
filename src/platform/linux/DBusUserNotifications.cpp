/*
 * Posts desktop notifications over D-Bus without blocking the caller. The first post asks the
 * server for its capabilities, since these decide whether the body must be escaped; posts made
 * meanwhile wait in a list that the answer sends in order. Each sent notification stores the id
 * the server returns, which the next post with the same identifier passes back to replace it. The
 * id table and the capability state are held by shared pointers, so reply handlers can use them
 * after the object is gone.
 */
#include "platform/linux/DBusUserNotifications.h"

#include "platform/AppPaths.h"
#include "platform/Port.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace kestrova::platform::linux_ {

DBusUserNotifications::DBusUserNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusUserNotifications::~DBusUserNotifications() = default;

namespace {

// A free function that takes the bus and the id table as arguments, because the capabilities reply
// may call it when no DBusUserNotifications exists.
void notify(QDBusConnection bus, const std::shared_ptr<QHash<QString, quint32>>& ids, bool markup,
            const UserNotifications::Content& content) {
    // The line break is added only between two non-empty parts: "A" and "B" give two lines, while
    // a lone body gets no blank line above it.
    QString body = content.subtitle;
    if (!content.body.isEmpty()) body += (body.isEmpty() ? QString() : QStringLiteral("\n")) + content.body;
    // Names from outside (a process, an app entry) are text, never markup the server would render.
    if (markup) body = body.toHtmlEscaped();
    QVariantMap hints;
    // The protocol defines urgency as a byte; a plain int would travel as a 32-bit integer, a
    // different D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(content.critical ? 2 : 1));
    if (content.critical)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("dialog-warning"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("com.vond.Kestrova"));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The program's own icon once it is installed in the icon theme; a build folder has none there.
    const QString icon = port<AppPaths>().installedPrefix() ? QStringLiteral("com.vond.Kestrova")
                                                            : QStringLiteral("utilities-system-monitor");
    // The order is fixed by the protocol. An unknown identifier yields 0, which asks for a new
    // notification, and the final -1 leaves the display time to the server; the cast keeps it a
    // 32-bit integer.
    call << QStringLiteral("Kestrova") << ids->value(content.identifier) << icon
         << content.title << body << QStringList() << hints << qint32(-1);
    // An activatable server starts on this call; the answer comes back on the main thread.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [ids, identifier = content.identifier](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<quint32> reply = *w;
                         // A failed call leaves the earlier id in place; 0 is never a valid id, so
                         // it is not stored.
                         if (!reply.isError() && reply.value() != 0) ids->insert(identifier, reply.value());
                         w->deleteLater();
                     });
}

} // namespace

void DBusUserNotifications::post(const Content& content) {
    // With no session bus the notification is dropped, not queued.
    if (!bus_.isConnected()) return;
    const std::shared_ptr<Capabilities> caps = capabilities_;
    if (caps->known) {
        notify(bus_, ids_, caps->markup, content);
        return;
    }
    caps->waiting.append(content);
    // A question is already under way, and its answer will send this post with the others.
    if (caps->asking) return;
    caps->asking = true;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [bus = bus_, ids = ids_, caps](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<QStringList> reply = *w;
                         // A server that cannot say is taken to show plain text.
                         caps->markup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
                         // After an error the waiting posts still go out, but known stays false,
                         // so the next post asks again.
                         caps->known = !reply.isError();
                         caps->asking = false;
                         // The list is emptied before sending, so a later round of asking cannot
                         // post the same entries twice.
                         const QList<Content> waiting = std::exchange(caps->waiting, {});
                         for (const Content& c : waiting) notify(bus, ids, caps->markup, c);
                         w->deleteLater();
                     });
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {

std::shared_ptr<UserNotifications> UserNotifications::makeDefault() {
    return std::make_shared<linux_::DBusUserNotifications>();
}

} // namespace kestrova::platform
