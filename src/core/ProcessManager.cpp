#include "core/ProcessManager.h"

#include "core/ProcessEnumerator.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"

#include <QSet>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kestrova::core {

ProcessManager::ProcessManager(QObject* parent) : QObject(parent) {}

bool ProcessManager::isProtectedName(const QString& name) {
    // The login session's own processes, and the display servers, shells and managers that hold a Linux
    // session together.
    static const QSet<QString> names = {QStringLiteral("loginwindow"),
                                        QStringLiteral("WindowServer"),
                                        QStringLiteral("launchd"),
                                        QStringLiteral("kernel_task"),
                                        QStringLiteral("logind"),
                                        QStringLiteral("systemd"),
                                        QStringLiteral("systemd-logind"),
                                        QStringLiteral("dbus-daemon"),
                                        QStringLiteral("Xorg"),
                                        QStringLiteral("Xwayland"),
                                        QStringLiteral("gnome-shell"),
                                        QStringLiteral("plasmashell"),
                                        QStringLiteral("gdm"),
                                        QStringLiteral("sddm"),
                                        QStringLiteral("lightdm")};
    return names.contains(name) || name.startsWith(QLatin1String("kwin_"));
}

std::optional<QString> ProcessManager::quit(const QList<ListedProcess>& processes, bool force) {
    auto& table = platform::port<platform::ProcessTable>();
    const qint32 self = table.ownPid();
    const QString session =
        QStringLiteral(" runs your login session — quitting it would log you out and lose unsaved work.");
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
        const auto name = ProcessEnumerator::processName(pid);
        if (name && isProtectedName(*name)) {
            collect(*name + session);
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
