#include "app/Relaunch.h"

#include "app/WindowBridge.h"
#include "core/DiagnosticsJournal.h"
#include "platform/AppPaths.h"
#include "platform/OwnProcess.h"
#include "platform/Port.h"

#include <QCoreApplication>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrova::app {

RelaunchCommand relaunchCommand(const QString& executable, const QString& shell) {
    const QString script = QStringLiteral("cat >/dev/null; exec \"$0\" </dev/null");
    return {shell, {QStringLiteral("-c"), script, executable}};
}

QString relaunchProgram() {
    const QString program = platform::port<platform::AppPaths>().launchProgram();
    return program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
}

bool startRelaunchHelper(int waitFd, const QString& executable, QString* error, const QString& shell) {
    const RelaunchCommand command = relaunchCommand(executable, shell);
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(platform::ownDescriptorPath(waitFd));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (process.startDetached(&pid)) return true;
    if (error) *error = process.errorString();
    return false;
}

bool relaunchApplication(const QString& shell) {
    QString error;
    int ends[2] = {-1, -1};
    bool started = false;
    // Both ends close on exec, so no program started later keeps the pipe open; the helper gets its own
    // copy of the read end as its standard input.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(::strerror(errno));
    } else {
        started = startRelaunchHelper(ends[0], relaunchProgram(), &error, shell);
        ::close(ends[0]);
        // The write end stays open for the rest of this process: its closing at exit is the signal.
        if (!started) ::close(ends[1]);
    }
    if (!started) {
        core::writeJournal(2, QStringLiteral("relaunch"),
                           QStringLiteral("Restart failed: the helper shell could not start (%1); Kestrova keeps running.")
                               .arg(error));
        return false;
    }
    WindowBridge::call(WindowBridge::shared().quit);
    return true;
}

} // namespace kestrova::app
