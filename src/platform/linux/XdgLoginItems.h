#pragma once

#include "platform/LoginItems.h"

namespace kestrova::platform {

// The login item as an XDG autostart entry, <configHome>/autostart/com.vond.Kestrova.desktop, which every
// freedesktop session (and systemd's xdg-autostart generator) starts at login.
class XdgLoginItems final : public LoginItems {
public:
    XdgLoginItems(QString configHome, QString executable);

    QString entryPath() const;
    Status status() const override;
    std::optional<QString> registerMain() override;
    std::optional<QString> unregisterMain() override;

    // One Exec= argument, quoted and escaped as desktop entries require.
    static QString execArgument(const QString& path);

private:
    QString configHome_;
    QString executable_;
};

} // namespace kestrova::platform
