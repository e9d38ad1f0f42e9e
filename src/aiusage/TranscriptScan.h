#pragma once

#include "aiusage/TranscriptParser.h"
#include "aiusage/TranscriptRoot.h"
#include "aiusage/TranscriptSource.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace kestrova::aiusage {

// One record of a scan with the transcript it came from and its message ids, so that the ledger can
// file a message spread over several lines once.
struct ScannedRecord {
    QString file;
    MessageIds ids;
    TokenUsageRecord record;
};

// The result of one scan: what it found and how far each transcript has now been read.
struct ScanOutcome {
    QList<ScannedRecord> records;           // root order, then enumeration order, then line order
    QMap<QString, std::uint64_t> offsets;   // the given map with every handled file's entry replaced
    QMap<QUuid, TranscriptSourceStats> stats;
    std::optional<QString> error;
    std::int64_t unreadableLines = 0; // lines that mention usage but are no JSON object, or too long
    std::int64_t bytesRead = 0;
};

namespace transcript_scan {

inline constexpr std::size_t chunkBytes = 1024 * 1024;

inline const QString noRootsText =
    QStringLiteral("No transcript folders configured. Add one under Settings → AI Usage.");
inline const QString allMissingText =
    QStringLiteral("No transcript folders found on disk. Claude Code writes to ~/.claude/projects; add your "
                   "agent's folder under Settings → AI Usage.");
inline const QString someMissingPrefix = QStringLiteral("Not found: ");

// Reads the complete lines after each "*.jsonl" file's stored offset under every root. Hidden entries,
// links, FIFOs, devices and pseudo file systems are skipped; a file under two roots counts for the first.
// Touches nothing but the file system; run it off the main thread.
ScanOutcome scanTranscripts(const QMap<QString, std::uint64_t>& offsets, const QList<TranscriptRoot>& roots);

} // namespace transcript_scan
} // namespace kestrova::aiusage

// A scan of a large tree gathers tens of thousands of these: relocatable, the list grows in place.
Q_DECLARE_TYPEINFO(kestrova::aiusage::ScannedRecord, Q_RELOCATABLE_TYPE);
