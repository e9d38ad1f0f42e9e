#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::platform {

// What installed an application, which decides who may remove it: AppImages and programs a plain
// desktop entry starts are files of their own; dpkg, Flatpak and Snap own theirs.
enum class AppKind { desktop, dpkg, flatpak, snap, appImage };

// One installed application: its desktop entry (or AppImage file) and how big its install is. Either the
// package manager already knows the size (`knownBytes`), or `measurePath` names the file or folder whose
// disk usage is the size; neither when nothing could be attributed.
struct InstalledApp {
    QString name;
    QString entryPath; // the .desktop file, or the AppImage itself
    std::optional<quint64> knownBytes;
    QString measurePath;
    AppKind kind = AppKind::desktop;
    QString desktopId{}; // the entry's file name without ".desktop"; empty for an AppImage found alone
    QString packageId{}; // the dpkg package, the Flatpak app id or the snap name; empty otherwise
    QString executable{}; // the program the entry starts, as an absolute path (the AppImage file itself);
                         // empty where a launcher (flatpak, snap) starts it or where it cannot be found.
                         // It may serve others too (an interpreter, a shared runtime): the uninstaller
                         // decides whether it is this app's alone
    QStringList aliases{}; // other names its files go by: the Exec basename, StartupWMClass, an AppImage's
                         // name without version; never a shell, an interpreter or a launcher
    bool userInstall = false; // a Flatpak installed with --user
    bool operator==(const InstalledApp&) const = default;
};

class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // In folder order, entries of each folder in listing order. Safe to call from several threads.
    virtual std::vector<InstalledApp> list() = 0;

    static std::shared_ptr<InstalledApps> makeDefault();
};

} // namespace kestrova::platform
