#pragma once

#include "platform/InstalledApps.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <mutex>

namespace kestrova::platform::linux_ {

class DesktopEntry;

// Installed applications are the desktop entries of the XDG application folders (and the Flatpak and
// snap export folders), plus AppImages in ~/Applications. Sizes: dpkg's Installed-Size for packaged
// entries, the Flatpak app folder, the snap's squashfs file, the AppImage file; otherwise the Exec target.
class XdgInstalledApps final : public InstalledApps {
public:
    struct Layout {
        QStringList applicationDirs; // searched in order, not recursively
        QString appImageDir;         // ~/Applications
        QString home;                // for ~/.local/share/flatpak
        QString root = QStringLiteral("/"); // for /var/lib/dpkg, /var/lib/flatpak, /var/lib/snapd
    };
    XdgInstalledApps();
    explicit XdgInstalledApps(Layout layout) : layout_(std::move(layout)) {}

    std::vector<InstalledApp> list() override;

    // Installed-Size (KiB) of every package in a dpkg status file, keyed by package name
    // (":arch" qualifiers dropped).
    static QHash<QString, quint64> parseDpkgStatus(const QByteArray& status);
    // Whether a program or window-class name may stand for an application's leftover files: never a
    // shell, an interpreter, a launcher or a package manager, whose names other applications' files share.
    static bool isUsableAlias(const QString& name);
    // An AppImage's name without its version and architecture ("Foo-1.2.3-x86_64.AppImage" → "Foo").
    static QString appImageStem(const QString& fileName);

private:
    void loadDpkg();
    InstalledApp entryApp(const QString& path, const DesktopEntry& entry, const QString& id);

    std::mutex mutex_; // list() runs on the workers of several services
    Layout layout_;
    QDateTime dpkgStamp_;
    QHash<QString, quint64> installedKiB_; // package → Installed-Size
    QHash<QString, QString> ownerOfPath_;  // desktop entry path → package
};

} // namespace kestrova::platform::linux_
