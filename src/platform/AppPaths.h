#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace kestrova::platform {

// Where the program keeps its files for the current user. Nothing here creates a folder: each writer
// creates its folder on first write.
class AppPaths {
public:
    virtual ~AppPaths() = default;

    // $XDG_DATA_HOME/Kestrova (~/.local/share/Kestrova): state files. Absent when no data home can be
    // formed (no usable XDG_DATA_HOME and no home folder); the callers then keep their state in memory.
    virtual std::optional<QString> applicationSupportDir() const = 0;
    // $XDG_CACHE_HOME/com.vond.Kestrova (~/.cache/com.vond.Kestrova): files that may be rebuilt.
    virtual std::optional<QString> cachesDir() const = 0;
    // $XDG_CONFIG_HOME (~/.config): the base of the settings file and of the autostart folder.
    virtual std::optional<QString> configHome() const = 0;
    // The user's home folder; empty when unknown.
    virtual QString homeDir() const = 0;
    // The running program's executable; empty when it cannot be read.
    virtual QString executablePath() const = 0;
    // The prefix the program is installed under (/usr for the package) when it runs installed: its
    // executable is <prefix>/bin/kestrova beside <prefix>/share/applications/com.vond.Kestrova.desktop.
    // Absent when it runs from a build folder.
    virtual std::optional<QString> installedPrefix() const = 0;

    // The program a login or a restart starts: the installed one when this copy runs installed, else this
    // executable (empty when that cannot be read).
    QString launchProgram() const;

    static std::shared_ptr<AppPaths> makeDefault();
};

} // namespace kestrova::platform
