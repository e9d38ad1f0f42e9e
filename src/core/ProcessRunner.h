#pragma once

#include "core/ShellError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <variant>

namespace kestrova::core {

using RunOutcome = std::variant<QByteArray, ShellError>;

// One child process from start to result, used only by Shell. `done` is called exactly once: with the
// output, or with the error (launch failure, exit status, time-out, output too large). It runs on the
// runner's drain thread or on the watchdog queue, never with a runner lock held.
void runProcess(const QString& command, const QStringList& args, bool ignoreExitCode, double timeoutSeconds,
                std::function<void(RunOutcome)> done, bool keepStandardError = false);

// Kills every child that runProcess started and that has not been reaped yet.
void endRunningProcesses();

} // namespace kestrova::core
