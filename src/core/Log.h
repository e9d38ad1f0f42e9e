#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

namespace kestrova::core {

// The program's system-log categories, all under "com.vond.Kestrova". Each is created once, on first
// use from any thread, and shared afterwards. Events go through the functions below so that each
// category, level and wording is fixed in one place.
struct Log {
    static const QLoggingCategory& storage();
    static const QLoggingCategory& fleet();
    static const QLoggingCategory& ledger();
    static const QLoggingCategory& rig();
    static const QLoggingCategory& shell();
    static const QLoggingCategory& health();

    // The two levels the program writes at: error, and the default (informational) level.
    enum class Level { error, standard };
    static void write(const QLoggingCategory& category, Level level, const QString& message);

    // Stands for an argument that may name the user's files: such arguments never reach the log.
    static QString privateArgument(const QString&) { return QStringLiteral("<private>"); }
};

// storage
void logMetricHistoryWriteError(const QString& failure);
void logMetricHistorySaveFailed();
void logAdvisorTrashFailed(const QString& failure);
// A folder named by the environment (XDG_CACHE_HOME, TMPDIR) that a cleaner will not treat as its own:
// `what` says which ("XDG_CACHE_HOME"), `reason` why ("it holds ~/Documents").
void logCleanerRootRefused(const QString& what, const QString& reason);
// fleet
void logFleetListenerOpenFailed(quint16 port, const QString& failure);
void logFleetListenerFailed(const QString& failure);
// ledger
void logLedgerCheckpointFailed(const QString& failure);
void logTranscriptFolderUnreadable(const QString& folder); // the folder is private
// rig
void logRigProfileWriteFailed(const QString& file); // the file is private
void logRigBestCompositeCorrected();
// shell
void logShellLostExitRecovered(const QString& command);
void logShellTimedOut(const QString& command, qint64 wholeSeconds);
void logDiskUsageFailed(qint64 pathCount, const QString& failure);
void logSettingsWriteFailed(const QString& failure);
void logUnknownSection(const QString& name);
// health
void logSessionMarkerWriteFailed(const QString& failure);
void logHealthUnwell(qint64 threads, double stallSeconds, qint64 state);

} // namespace kestrova::core
