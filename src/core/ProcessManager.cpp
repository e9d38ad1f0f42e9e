#include "core/ProcessManager.h"

#include "core/ProcessEnumerator.h"
#include "platform/LoginSession.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"

#include <QSet>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kestrova::core {

ProcessManager::ProcessManager(QObject* parent) : QObject(parent) {}

namespace {

// The kernel keeps 15 characters of a program's name (TASK_COMM_LEN less its NUL), so a longer name
// is compared by that much of it.
constexpr qsizetype kShortNameLength = 15;

} // namespace

bool ProcessManager::isProtectedName(const QString& name) {
    // The login session's own processes, and the display servers, compositors, shells, session
    // managers and buses that hold a Linux session together.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* n : {"loginwindow",
                              "WindowServer",
                              "launchd",
                              "kernel_task",
                              "logind",
                              "systemd",
                              "systemd-logind",
                              "dbus-daemon",
                              "dbus-broker",
                              "dbus-broker-launch",
                              "Xorg",
                              "Xwayland",
                              "gnome-shell",
                              "gnome-session-binary",
                              "mutter",
                              "plasmashell",
                              "ksmserver",
                              "xfce4-session",
                              "xfwm4",
                              "cinnamon-session",
                              "cinnamon",
                              "cinnamon-launcher",
                              "budgie-wm",
                              "gala",
                              "startplasma-wayland",
                              "startplasma-x11",
                              "plasma_session",
                              "enlightenment",
                              "openbox",
                              "i3",
                              "wayfire",
                              "niri",
                              "river",
                              "mate-session",
                              "marco",
                              "lxsession",
                              "lxqt-session",
                              "sway",
                              "Hyprland",
                              "weston",
                              "labwc",
                              "gdm",
                              "gdm3",
                              "gdm-session-worker",
                              "gdm-wayland-session",
                              "gdm-x-session",
                              "sddm",
                              "lightdm"})
            set.insert(QString::fromLatin1(n).left(kShortNameLength));
        return set;
    }();
    return names.contains(name.left(kShortNameLength)) || name.startsWith(QLatin1String("kwin_"));
}

std::optional<QString> ProcessManager::quit(const QList<ListedProcess>& processes, bool force) {
    auto& table = platform::port<platform::ProcessTable>();
    const qint32 self = table.ownPid();
    const QString session =
        QStringLiteral(" runs your login session — quitting it would log you out and lose unsaved work.");
    // Asked once for the whole list: the session's leader does not change while it runs, and a login
    // manager that does not answer then holds the window for one timeout, not one per process.
    std::optional<std::optional<qint32>> leader;
    const auto sessionLeader = [&leader] {
        if (!leader) leader = platform::port<platform::LoginSession>().leaderPid();
        return *leader;
    };
    QStringList messages;
    const auto collect = [&](const QString& m) {
        if (!messages.contains(m)) messages << m;
    };
    for (const ListedProcess& listed : processes) {
        const qint32 pid = listed.pid;
        if (pid <= 1) {
            const auto name = ProcessEnumerator::processName(pid);
            collect(name && isProtectedName(*name) ? *name + session
                                                   : QStringLiteral("That is a protected system process."));
            continue;
        }
        if (pid == self) {
            collect(QStringLiteral("Use Quit Kestrova in the menu to quit this app."));
            continue;
        }
        // Whatever holds the id now is judged only once it is known to be the process that was listed:
        // a successor is neither signalled nor named.
        const auto task = table.taskInfo(pid);
        if (!task || task->startTime != listed.startTime) {
            collect(kAlreadyQuit);
            continue;
        }
        // By name, and by role: whatever program leads the session (a shell on a text console, a
        // desktop's starter) ends it when it ends.
        const auto name = ProcessEnumerator::processName(pid);
        if ((name && isProtectedName(*name)) || pid == sessionLeader()) {
            collect(name.value_or(QStringLiteral("pid %1").arg(pid)) + session);
            continue;
        }
        // The table checks the start time again once it holds the process, which closes the gap since
        // the look above.
        const int err = table.sendSignal(pid, force ? SIGKILL : SIGTERM, listed.startTime);
        if (err == 0) continue;
        if (err == ESRCH) {
            collect(kAlreadyQuit);
            continue;
        }
        QString text = QString::fromLocal8Bit(std::strerror(err));
        if (err == EPERM)
            text += QStringLiteral(" — it is owned by the system or another user; quit it from System "
                                   "Monitor with admin rights.");
        collect((force ? QStringLiteral("Force quit failed: ") : QStringLiteral("Quit failed: ")) + text);
    }
    if (messages.isEmpty()) return std::nullopt;
    return messages.join(QLatin1Char(' '));
}

} // namespace kestrova::core
