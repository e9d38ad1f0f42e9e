#include "core/ProcessManager.h"

#include "core/ProcessEnumerator.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"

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

std::optional<QString> ProcessManager::quit(const QList<qint32>& pids, bool force) {
    auto& table = platform::port<platform::ProcessTable>();
    const qint32 self = table.ownPid();
    QStringList messages;
    const auto collect = [&](const QString& m) {
        if (!messages.contains(m)) messages << m;
    };
    for (const qint32 pid : pids) {
        const auto name = ProcessEnumerator::processName(pid);
        if (name && isProtectedName(*name)) {
            collect(*name +
                    QStringLiteral(
                        " runs your login session — quitting it would log you out and lose unsaved work."));
            continue;
        }
        // A kernel thread has a name but no task of its own to signal.
        if (pid <= 1 || (name && !table.taskInfo(pid))) {
            collect(QStringLiteral("That is a protected system process."));
            continue;
        }
        if (pid == self) {
            collect(QStringLiteral("Use Quit Kestrova in the menu to quit this app."));
            continue;
        }
        const std::optional<quint64> expected = listedStartTime ? listedStartTime(pid) : std::nullopt;
        const int err = table.sendSignal(pid, force ? SIGKILL : SIGTERM, expected);
        if (err == 0) continue;
        QString text = QString::fromLocal8Bit(std::strerror(err));
        if (err == EPERM)
            text += QStringLiteral(" — it is owned by the system or another user; quit it from System "
                                   "Monitor with admin rights.");
        collect((force ? QStringLiteral("Force quit failed: ") : QStringLiteral("Quit failed: ")) + text);
    }
    if (messages.isEmpty()) return std::nullopt;
    return messages.join(QLatin1Char(' '));
}

QString ProcessManager::quitProcesses(const QList<qint32>& pids, bool force) {
    return quit(pids, force).value_or(QString());
}

} // namespace kestrova::core
