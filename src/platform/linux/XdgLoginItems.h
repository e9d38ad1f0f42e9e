#pragma once

#include "platform/LoginItems.h"

namespace kestrova::platform {

// The login item as an XDG autostart entry, <configHome>/autostart/com.vond.Kestrova.desktop, which every
// freedesktop session (and systemd's xdg-autostart generator) starts at login.
class XdgLoginItems final : public LoginItems {
public:
    // `executable` is what the entry starts; `icon`, the theme icon it names, is empty where the program
    // has no installed icon (a build folder).
    XdgLoginItems(QString configHome, QString executable, QString icon = {});

    QString entryPath() const;
    Status status() const override;
    std::optional<QString> registerMain() override;
    std::optional<QString> unregisterMain() override;

    // One Exec= argument, quoted and escaped as desktop entries require.
    static QString execArgument(const QString& path);

private:
    QString configHome_;
    QString executable_;
    QString icon_;
};

} // namespace kestrova::platform
