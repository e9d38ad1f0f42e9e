/*
 * Writes the program's named events to Qt logging categories. Each log function builds its text
 * and passes it, with a fixed category and level, to Log::write, which checks whether the category
 * is enabled and hands the message to Qt. Failures go through the local error() helper, while the
 * few events at the standard level call Log::write directly.
 */
#include "core/Log.h"

namespace kestrova::core {

const QLoggingCategory& Log::storage() {
    // A function-local static is initialised once even when several threads arrive together, so
    // the returned reference stays usable for the rest of the run. The other categories follow the
    // same pattern.
    static const QLoggingCategory category("com.vond.Kestrova.storage");
    return category;
}
const QLoggingCategory& Log::fleet() {
    static const QLoggingCategory category("com.vond.Kestrova.fleet");
    return category;
}
const QLoggingCategory& Log::ledger() {
    static const QLoggingCategory category("com.vond.Kestrova.ledger");
    return category;
}
const QLoggingCategory& Log::rig() {
    static const QLoggingCategory category("com.vond.Kestrova.rig");
    return category;
}
const QLoggingCategory& Log::shell() {
    static const QLoggingCategory category("com.vond.Kestrova.shell");
    return category;
}
const QLoggingCategory& Log::health() {
    static const QLoggingCategory category("com.vond.Kestrova.health");
    return category;
}

// Level::error becomes Qt's critical type and Level::standard its info type, so logging rules for
// these categories must name "critical" or "info". The message is passed as an argument to a
// constant "%s" format, so a percent sign in a path or error text is printed and not read as a
// format directive.
void Log::write(const QLoggingCategory& category, Level level, const QString& message) {
    if (level == Level::error) {
        if (category.isCriticalEnabled())
            QMessageLogger(nullptr, 0, nullptr, category.categoryName())
                .critical("%s", qUtf8Printable(message));
    } else if (category.isInfoEnabled()) {
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info("%s", qUtf8Printable(message));
    }
}

namespace {
void error(const QLoggingCategory& category, const QString& message) {
    Log::write(category, Log::Level::error, message);
}
} // namespace

// The failure text is appended as the caller gave it, as in the other functions that take one.
void logMetricHistoryWriteError(const QString& failure) {
    error(Log::storage(), QStringLiteral("could not write the metric history: ") + failure);
}
void logMetricHistorySaveFailed() {
    error(Log::storage(), QStringLiteral("metric history write failed"));
}
void logAdvisorTrashFailed(const QString& failure) {
    error(Log::storage(), QStringLiteral("advisor could not trash an item: ") + failure);
}

// Uses the standard level: refusing the folder is a decision, not a failed operation.
void logCleanerRootRefused(const QString& what, const QString& reason) {
    Log::write(Log::storage(), Log::Level::standard,
               QStringLiteral("not a cache folder: the folder of ") + what + QStringLiteral(" is refused, because ") +
                   reason);
}

void logFleetListenerOpenFailed(quint16 port, const QString& failure) {
    error(Log::fleet(), QStringLiteral("listener could not open on port ") + QString::number(port) +
                            QStringLiteral(": ") + failure);
}
void logFleetListenerFailed(const QString& failure) {
    error(Log::fleet(), QStringLiteral("listener failed: ") + failure);
}

void logLedgerCheckpointFailed(const QString& failure) {
    error(Log::ledger(), QStringLiteral("could not write the ledger checkpoint: ") + failure);
}
void logTranscriptFolderUnreadable(const QString& folder) {
    // The placeholder takes the path's place, so the entry tells that a folder was unreadable but
    // not which one.
    error(Log::ledger(), QStringLiteral("transcript folder is not readable — check its file permissions: ") +
                             Log::privateArgument(folder));
}

void logRigProfileWriteFailed(const QString& file) {
    error(Log::rig(), QStringLiteral("could not write the profile to ") + Log::privateArgument(file));
}
void logRigBestCompositeCorrected() {
    Log::write(Log::rig(), Log::Level::standard,
               QStringLiteral("corrected the stored best composite after an invalid benchmark reading"));
}

void logUnknownSection(const QString& name) {
    error(Log::shell(), QStringLiteral("no section is named ") + name);
}
void logShellLostExitRecovered(const QString& command) {
    error(Log::shell(), QStringLiteral("recovered a lost exit notification for ") + command);
}
// Gives, for example, "du timed out after 30s" for the command "du" and 30 seconds.
void logShellTimedOut(const QString& command, qint64 wholeSeconds) {
    error(Log::shell(),
          command + QStringLiteral(" timed out after ") + QString::number(wholeSeconds) + QLatin1Char('s'));
}
void logDiskUsageFailed(qint64 pathCount, const QString& failure) {
    error(Log::shell(), QStringLiteral("du failed for ") + QString::number(pathCount) +
                            QStringLiteral(" path(s): ") + failure);
}
void logSettingsWriteFailed(const QString& failure) {
    error(Log::shell(), QStringLiteral("could not save the settings: ") + failure);
}

void logSessionMarkerWriteFailed(const QString& failure) {
    error(Log::health(), QStringLiteral("could not write the session marker: ") + failure);
}
void logHealthUnwell(qint64 threads, double stallSeconds, qint64 state) {
    // The casts match the arguments to %lld, and %f prints six decimals: a stall of 2.5 reads
    // "stall=2.500000s".
    error(Log::health(),
          QString::asprintf("unwell: threads=%lld stall=%fs state=%lld", static_cast<long long>(threads),
                            stallSeconds, static_cast<long long>(state)));
}

} // namespace kestrova::core
