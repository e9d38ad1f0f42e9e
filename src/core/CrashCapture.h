#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <sys/types.h>

namespace kestrova::core {

// Opens `errorsLogPath` for appending (kept for the rest of the process) and installs the fatal-signal hook
// for SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE and SIGTRAP and the uncaught-exception hook
// (std::terminate). Calling it again reopens the descriptor and keeps the hooks.
void installCrashCapture(const QString& errorsLogPath);
// The same for "errors.log" of this process's diagnostics folder.
void installCrashCapture();

// After `path` was replaced by a new file (a journal trim), moves the hook's descriptor to the new file when
// it was open on the replaced one, identified by its device and inode.
void followReplacedJournal(const QString& path, dev_t device, ino_t inode);

// The signal hook: one raw write of the signal's fixed line, then the default action is restored and the
// signal raised again. Async-signal-safe.
void writeFatalSignalLine(int signal);

// The fixed line the hook writes for `signal` (with its line feed); empty for other signals.
const char* fatalSignalLine(int signal);

// The exception hook's journal message for an exception of `typeName` with `reason` (may be empty) and
// call-stack `symbols`: "<type>: <reason or 'no reason'> — <first 12 symbols joined by ' | '>".
QString uncaughtExceptionMessage(const QString& typeName, const QString& reason, const QStringList& symbols);

// Journals the exception in flight (std::current_exception) at level fatal, category "exception", then
// calls the terminate handler that was installed before ours.
void logUncaughtException();

} // namespace kestrova::core
