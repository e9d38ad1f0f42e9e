#pragma once

#include "platform/LaunchRegistry.h"

#include <QByteArray>
#include <QStringList>

namespace kestrova::platform::linux_ {

// Unit folders and autostart folders below `root` ("/" on a live system), so tests read fixture trees.
class LinuxLaunchRegistry : public LaunchRegistry {
public:
    struct Places {
        QString root = QStringLiteral("/");
        QString userConfig;      // $XDG_CONFIG_HOME, absolute (inside root)
        QStringList configDirs;  // $XDG_CONFIG_DIRS, absolute (inside root)
        QString currentDesktop;  // $XDG_CURRENT_DESKTOP, colon-separated
    };

    explicit LinuxLaunchRegistry(Places places);
    static Places fromEnvironment();

    std::vector<Entry> scan() const override;
    QString userAutostartDir() const override;
    QString systemctl() const override;

    // The program of a unit file: the first word of [Service] ExecStart= without its @ - : + ! prefixes.
    static QString unitProgram(const QByteArray& text);
    // Whether a desktop entry's OnlyShowIn / NotShowIn let it start in `currentDesktop`.
    static bool shownIn(const QString& onlyShowIn, const QString& notShowIn, const QString& currentDesktop);

private:
    QString inRoot(const QString& path) const;
    Places places_;
};

} // namespace kestrova::platform::linux_
