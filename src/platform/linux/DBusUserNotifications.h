#pragma once

#include "platform/UserNotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <memory>

namespace kestrova::platform::linux_ {

// org.freedesktop.Notifications.Notify on the session bus. The protocol has no subtitle, so the body is
// the subtitle and the body on two lines. The id the server returns for an identifier goes back as
// replaces_id on its next post, so a re-raised alert replaces its earlier notification. Critical
// notifications are urgent (urgency 2) with the theme's "dialog-warning" sound; the others are normal
// (urgency 1) and silent. A server that advertises "body-markup" reads the body as markup, so the body
// (which carries process and app names) is escaped for it; the capabilities are asked once, before the
// first post.
class DBusUserNotifications final : public UserNotifications {
public:
    explicit DBusUserNotifications(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DBusUserNotifications() override;
    void post(const Content& content) override;

    // The server's id for an identifier; 0 before its first answer.
    quint32 serverId(const QString& identifier) const { return ids_->value(identifier); }

private:
    QDBusConnection bus_;
    // Shared with the pending replies, which may arrive after this object has gone.
    std::shared_ptr<QHash<QString, quint32>> ids_ = std::make_shared<QHash<QString, quint32>>();
    struct Capabilities {
        bool known = false, asking = false, markup = false;
        QList<Content> waiting; // posts made before the answer
    };
    std::shared_ptr<Capabilities> capabilities_ = std::make_shared<Capabilities>();
};

} // namespace kestrova::platform::linux_
