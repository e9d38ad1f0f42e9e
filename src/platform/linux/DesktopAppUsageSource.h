#pragma once

#include "platform/AppUsageSource.h"

#include <QString>

namespace kestrova::platform::linux_ {

// Last use from what the desktop really records, the newest of:
//   - GNOME Shell's $XDG_DATA_HOME/gnome-shell/application_state ("last-seen" per desktop id);
//   - the access time of the program file, only where its mount keeps access times (not noatime, not
//     read-only, by root/proc/self/mountinfo);
//   - for a snap, the modification time of ~/snap/<name>/current; for a Flatpak, of ~/.var/app/<id>.
//     A missing per-user folder means the app never ran for this user.
// Nothing at all is "unknown", never "unused".
class DesktopAppUsageSource final : public AppUsageSource {
public:
    struct Layout {
        QString home;
        QString dataHome;
        QString root = QStringLiteral("/"); // for proc/self/mountinfo
    };
    DesktopAppUsageSource();
    explicit DesktopAppUsageSource(Layout layout) : layout_(std::move(layout)) {}

    AppLastUse lastUsed(const InstalledApp& app) override;

    // The last-seen time GNOME Shell keeps for `desktopId` + ".desktop"; absent when the file does not
    // parse, has no such application, or its value is no positive number of seconds.
    static std::optional<QDateTime> gnomeLastSeen(const QByteArray& applicationState, const QString& desktopId);

private:
    // The file's last access, where its mount keeps access times; absent with `neverOpened` set when the
    // access time is not after the modification time (the package manager sets both alike on unpacking).
    std::optional<QDateTime> accessTime(const QString& file, bool* neverOpened = nullptr) const;

    Layout layout_;
};

} // namespace kestrova::platform::linux_
