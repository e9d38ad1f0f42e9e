#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace kestrova::platform {

// The files that start something at login or boot: systemd unit files and XDG autostart entries, read
// from their folders in a fixed order (the user's own first, the distribution's last).
class LaunchRegistry {
public:
    enum class Format { unit, autostart };
    enum class Owner { user, installed, system }; // who put the file there

    struct Entry {
        QString path;      // the file as listed (not resolved)
        QString name;      // unit name with its suffix, or the desktop-file ID
        QString folderKind; // "User Agent", "System Agent" or "System Daemon"
        Owner owner = Owner::installed;
        Format format = Format::unit;
        QString program; // the program it starts; empty when the file names none
        // Autostart only: whether the desktop session would start it (effective entry, not Hidden,
        // not switched off, shown in this desktop, TryExec found).
        bool autostartActive = false;
    };

    virtual ~LaunchRegistry() = default;
    // Every entry of every folder, in folder order then listing order. Never throws.
    virtual std::vector<Entry> scan() const = 0;
    // The folder where the user's own autostart entries live (switching writes only here).
    virtual QString userAutostartDir() const = 0;
    // systemctl as found on PATH; empty when there is none.
    virtual QString systemctl() const = 0;

    static std::shared_ptr<LaunchRegistry> makeDefault();
};

} // namespace kestrova::platform
