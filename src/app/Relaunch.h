#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrova::app {

// The helper that starts a new copy once this process has gone: /bin/sh reads its standard input, the
// read end of a pipe whose only write end this process holds, until end of file — which the kernel
// gives when this process has ended, however its pid is reused or long it stays unreaped — then runs
// the program, which it receives as $0 so the path is never part of the script text.
struct RelaunchCommand {
    QString program;
    QStringList arguments;
};
RelaunchCommand relaunchCommand(const QString& executable, const QString& shell = QStringLiteral("/bin/sh"));

// What a restart starts: the installed program when this copy runs installed (its executable may have been
// replaced by an upgrade meanwhile), else this executable.
QString relaunchProgram();

// Starts the helper detached with `waitFd` (a pipe's read end) as its standard input and its output on
// the null device; false when it could not start.
bool startRelaunchHelper(int waitFd, const QString& executable, QString* error = nullptr,
                         const QString& shell = QStringLiteral("/bin/sh"));

// Restarts the program: quits through WindowBridge.quit only when the helper started; otherwise keeps
// running and journals why (a restart that cannot happen must not close the program).
// Returns whether the restart is under way.
bool relaunchApplication(const QString& shell = QStringLiteral("/bin/sh"));

} // namespace kestrova::app
