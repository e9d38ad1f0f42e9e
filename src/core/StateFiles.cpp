/*
 * Maps each state file's id to a fixed row of name, folder, form and read cap, and builds its path
 * from that row. The folder is looked up again on each call, and an empty folder gives an empty
 * path, which the leftover cleanup skips. The cleanup walks the same table, so a new row is
 * covered by it too.
 */
#include "core/StateFiles.h"

#include "core/DiagnosticsJournal.h"
#include "platform/AppPaths.h"
#include "platform/Port.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <array>

namespace kestrova::core {
namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// Caps: the settings hold a few kilobytes; a year of per-minute history is some 25 MB; the token ledger
// grows with the transcripts it has counted, a few megabytes for a heavy user. The journals trim
// themselves near their own caps (errorsLogCap, healthLogCap).
constexpr std::array<StateFileEntry, 9> table{{
    {StateFile::settings, "Kestrova.json", StateFolder::config, StateFileForm::json, 16 * MiB, "settings"},
    {StateFile::metricHistory, "metric-history.json", StateFolder::data, StateFileForm::json, 64 * MiB,
     "storage"},
    {StateFile::rigProfile, "rig-profile.json", StateFolder::data, StateFileForm::json, 4 * MiB, "rig"},
    {StateFile::storageHistory, "storage-history.json", StateFolder::data, StateFileForm::json, 16 * MiB,
     "storage"},
    {StateFile::tokenLedger, "token-ledger.json", StateFolder::data, StateFileForm::json, 64 * MiB, "ledger"},
    {StateFile::benchmarkHistory, "benchmark-history.json", StateFolder::data, StateFileForm::json, 16 * MiB,
     "benchmark"},
    {StateFile::sessionMarker, "session.marker", StateFolder::diagnostics, StateFileForm::json, 64 * KiB,
     "session"},
    {StateFile::errorsLog, "errors.log", StateFolder::diagnostics, StateFileForm::journal,
     journalReadLimit(errorsLogCap), "session"},
    {StateFile::healthLog, "health.log", StateFolder::diagnostics, StateFileForm::journal,
     journalReadLimit(healthLogCap), "health"},
}};

QString folderOf(StateFolder folder) {
    switch (folder) {
    case StateFolder::config: {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // The empty check comes before the suffix is added; without it a missing location would
        // turn into the absolute path "/vond".
        return config.isEmpty() ? QString() : config + QStringLiteral("/vond");
    }
    case StateFolder::data:
        return platform::port<platform::AppPaths>().applicationSupportDir().value_or(QString());
    case StateFolder::diagnostics:
        return diagnosticsDirectory();
    }
    return {};
}

} // namespace

std::span<const StateFileEntry> stateFiles() {
    return table;
}

// Searches the rows in order and returns a reference into the constant table, so the reference
// stays valid for the life of the program.
const StateFileEntry& stateFileEntry(StateFile id) {
    for (const StateFileEntry& entry : table)
        if (entry.id == id) return entry;
    return table.front(); // unreachable: every id has its row
}

QString stateFilePath(StateFile id) {
    const StateFileEntry& entry = stateFileEntry(id);
    const QString folder = folderOf(entry.folder);
    if (folder.isEmpty()) return {};
    return folder + QLatin1Char('/') + QLatin1String(entry.name);
}

void removeLeftoverSaveCopies() {
    const QDateTime minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const StateFileEntry& entry : table) {
        const QString path = stateFilePath(entry.id);
        if (path.isEmpty()) continue;
        const QFileInfo info(path);
        QDir folder(info.absolutePath());
        // The save's copy is the name and a dot and six characters of its own choosing.
        const QRegularExpression copy(QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
                                      QStringLiteral("\\.[A-Za-z0-9]{6}$"));
        // The wildcard only narrows the listing, since each question mark accepts any character.
        // "errors.log.old-01" passes here but fails the expression above, because a hyphen is not
        // among the allowed characters.
        const QFileInfoList found = folder.entryInfoList({info.fileName() + QStringLiteral(".??????")},
                                                         QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& leftover : found) {
            if (!copy.match(leftover.fileName()).hasMatch() || leftover.isSymLink()) continue;
            // The age is judged by the last modification: a copy last written 59 seconds before
            // the cleanup began stays, one written 61 seconds before goes. A removal that fails is
            // passed over, and the next call tries again.
            if (leftover.lastModified().toUTC() < minuteAgo) QFile::remove(leftover.absoluteFilePath());
        }
    }
}

} // namespace kestrova::core
