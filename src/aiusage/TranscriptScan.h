#pragma once

#include "aiusage/TranscriptParser.h"
#include "aiusage/TranscriptRoot.h"
#include "aiusage/TranscriptSource.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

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
    std::int64_t recordCount = 0;           // records read: those in `records`, or those handed to a sink
    QMap<QString, std::uint64_t> offsets;   // the given map with every handled file's entry replaced
    QMap<QString, std::uint64_t> tails;     // likewise: each file's `tailHash` at its offset
    QMap<QUuid, TranscriptSourceStats> stats;
    std::optional<QString> error;
    std::int64_t unreadableLines = 0; // lines that mention usage but are no JSON object, or too long
    std::int64_t bytesRead = 0;
};

namespace transcript_scan {

inline constexpr std::size_t chunkBytes = 256 * 1024;
inline constexpr std::size_t tailBytes = 4096;

// A fingerprint of the bytes just before `offset` (at most `tailBytes`), stored beside the offset: when a
// file's bytes there changed (cut and regrown, or replaced by a longer file), the offset no longer marks
// what was read, and the file is read again from its first byte. Absent when it cannot be read.
std::optional<std::uint64_t> tailHash(int fd, std::uint64_t offset);

inline const QString noRootsText =
    QStringLiteral("No transcript folders configured. Add one under Settings → AI Usage.");
inline const QString allMissingText =
    QStringLiteral("No transcript folders found on disk. Claude Code writes to ~/.claude/projects; add your "
                   "agent's folder under Settings → AI Usage.");
inline const QString someMissingPrefix = QStringLiteral("Not found: ");

// Reads the complete lines after each "*.jsonl" file's stored offset under every root. Hidden entries,
// links, FIFOs, devices and pseudo file systems are skipped; a file under two roots counts for the first.
// A file whose bytes before its offset no longer match its stored tail is read from its first byte; one
// without a stored tail is trusted. A file exactly as long as its offset is checked too (a replacement
// of the same size), but, with `changedSince`, only when it changed since then. Files are keyed by
// their own bytes (platform/NativePath), so two names that differ only in bytes that are not UTF-8 stay
// two. A record without message ids gets one from its file, its line's position and its bytes, so that
// a line read again after a rewrite is known as counted. Touches nothing but the file system; run it
// off the main thread.
ScanOutcome scanTranscripts(const QMap<QString, std::uint64_t>& offsets, const QList<TranscriptRoot>& roots,
                            const QMap<QString, std::uint64_t>& tails = {},
                            const std::optional<QDateTime>& changedSince = std::nullopt);

// The same, but each record goes to `sink` as soon as it and every record before it are read, in the
// order `records` would hold them, and `records` stays empty: a large tree's records are never all held
// at once. `sink` runs on the reading threads, one call at a time.
using RecordSink = std::function<void(ScannedRecord&&)>;
ScanOutcome scanTranscripts(const QMap<QString, std::uint64_t>& offsets, const QList<TranscriptRoot>& roots,
                            const QMap<QString, std::uint64_t>& tails, const RecordSink& sink,
                            const std::optional<QDateTime>& changedSince = std::nullopt);

// The id a record without message ids is counted under: the line's file, byte position and bytes.
QString lineId(const QString& path, std::uint64_t lineOffset, std::string_view line);

} // namespace transcript_scan
} // namespace kestrova::aiusage

// A scan of a large tree gathers tens of thousands of these: relocatable, the list grows in place.
Q_DECLARE_TYPEINFO(kestrova::aiusage::ScannedRecord, Q_RELOCATABLE_TYPE);
