#include "app/Relaunch.h"

#include "app/WindowBridge.h"
#include "core/DiagnosticsJournal.h"

#include <QCoreApplication>
#include <QProcess>

namespace kestrova::app {

RelaunchCommand relaunchCommand(qint64 waitForPid, const QString& executable, const QString& shell) {
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done; exec \"$0\"")
                               .arg(waitForPid);
    return {shell, {QStringLiteral("-c"), script, executable}};
}

bool startRelaunchHelper(qint64 waitForPid, const QString& executable, QString* error, const QString& shell) {
    const RelaunchCommand command = relaunchCommand(waitForPid, executable, shell);
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (process.startDetached(&pid)) return true;
    if (error) *error = process.errorString();
    return false;
}

bool relaunchApplication(const QString& shell) {
    QString error;
    if (!startRelaunchHelper(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(), &error,
                             shell)) {
        core::writeJournal(2, QStringLiteral("relaunch"),
                           QStringLiteral("Restart failed: the helper shell could not start (%1); Kestrova keeps running.")
                               .arg(error));
        return false;
    }
    WindowBridge::call(WindowBridge::shared().quit);
    return true;
}

} // namespace kestrova::app
