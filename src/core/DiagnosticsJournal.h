#pragma once

#include "core/JournalFormat.h"
#include "core/SessionMarker.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kestrova::core {

// The diagnostics folder: KESTROVA_DIAGNOSTICS_DIR when set and not empty (relative paths resolve against
// the current directory), else $XDG_DATA_HOME/Kestrova/Diagnostics. Pure form, given the application
// support folder ($XDG_DATA_HOME/Kestrova):
QString resolveDiagnosticsDirectory(const QByteArray& environmentValue, const QString& applicationSupport);

// The folder of this process, fixed on first use. Looking it up does not create it.
QString diagnosticsDirectory();

constexpr std::int64_t errorsLogCap = 131072;
constexpr std::int64_t healthLogCap = 262144;
// A journal trims itself near its cap; one far beyond it is no journal of ours and is never read whole.
constexpr std::int64_t journalReadLimit(std::int64_t cap) {
    return 64 * cap;
}

// The journal files of one diagnostics folder. Every file operation ignores its own failure: a journal
// that cannot be written is simply missing lines, and nothing reaches the caller.
class DiagnosticsJournal {
public:
    explicit DiagnosticsJournal(QString folder);

    // The journal of diagnosticsDirectory().
    static DiagnosticsJournal& shared();

    QString folder() const { return folder_; }
    QString errorsLogPath() const;
    QString healthLogPath() const;
    QString markerPath() const;

    // Appends one formatted line to "errors.log" (cap 131,072 bytes). Any thread.
    void write(JournalLevel level, const QString& category, const QString& message) const;

    // Previous-session check, run once at launch: reads the old marker, journals an unclean end, writes
    // the new marker (atomically) and installs the crash hooks on "errors.log".
    // `isOurProcess(pid)` tells whether a live pid runs this program; the default compares the process
    // table's executable of that pid with our own.
    SessionVerdict checkPreviousSession(const QString& version,
                                        std::function<bool(std::int32_t)> isOurProcess = {}) const;

    void removeSessionMarker() const;

private:
    void keepJournalsAside() const;

    QString folder_;
};

// Appends `line` and a line feed to `file` (creating folders), then, when the file is larger than `cap`
// bytes, replaces it by a new file of the newest whole lines within cap × 3 / 4 bytes, through a rename,
// so that a kill at any moment leaves the whole journal or the trimmed one. The crash hook's descriptor
// follows the new file. Appends and trims of one file are serialised by one lock per file.
void appendJournalLine(const QString& line, const QString& file, std::int64_t cap);

// Tests: runs during the next trims, once the trimmed copy is written and the journal still stands.
void setJournalTrimStepForTesting(std::function<void()> step);

// The last `count` non-empty lines of a file, in file order; an unreadable file counts as empty. Only
// the file's end is read (4 KiB a line, far more than a journal line holds), so a damaged journal of
// one huge line costs no more than a sound one; a line cut by that bound is left out.
QStringList readLastLines(const QString& file, int count);

// Journals through DiagnosticsJournal::shared(); `level` outside 0–3 prints as info.
void writeJournal(int level, const QString& category, const QString& message);
// The previous-session check of this process, with the application version (or "?" when it has none).
SessionVerdict checkPreviousSession();
SessionVerdict checkPreviousSession(const QString& version);
void removeSessionMarker();

// The platform's crash reports for this program changed at or after `since`, newest first.
QStringList crashReports(const QDateTime& since);

} // namespace kestrova::core
