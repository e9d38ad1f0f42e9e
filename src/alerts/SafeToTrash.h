#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kestrova::alerts {

// Whether the advisor may move `url` to the Trash: its canonical path (a link judged by where it leads)
// must lie strictly inside the home or one of `allowedRoots`, must not be "/", the home, /home, /media,
// /mnt or an XDG base folder of the home as a whole, must not be at or under a system folder (/etc, /usr,
// /bin, /sbin, /lib*, /opt, /boot, /dev, /proc, /sys, /run, /srv, /snap, /root, /var other than strictly
// inside /var/tmp) or under ~/.ssh, ~/.gnupg or ~/.local/share/keyrings, and must not be at or inside
// `excluding`. Reads the file system only to resolve links; safe on any thread.
bool isSafeToTrash(const QUrl& url, const QString& home, const QStringList& allowedRoots,
                   const std::optional<QString>& excluding);

// The roots the advisor hands the guard beside the home: the process's temporary folder (only where it
// is canonical, not "/", not the home or above it and not in a refused place), then "/tmp" and "/var/tmp".
QStringList advisorTrashRoots(const QString& home, const QString& temporaryFolder);

} // namespace kestrova::alerts
