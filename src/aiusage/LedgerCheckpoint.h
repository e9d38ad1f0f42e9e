#pragma once

#include "aiusage/CountedMessages.h"
#include "aiusage/TokenUsageRecord.h"
#include "aiusage/TranscriptParser.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrova::aiusage {

// The tallies of one model within one bucket.
struct TokenCounts {
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cacheRead = 0;
    std::int64_t cacheWrite5m = 0;
    std::int64_t cacheWrite1h = 0;
    std::int64_t turns = 0;
    std::optional<QDateTime> lastActivity;

    // Adds the record's counts and one turn; sums saturate.
    void add(const TokenUsageRecord& record) { add(record, 1); }
    void add(const TokenUsageRecord& record, std::int64_t addedTurns);
    // Adds another tally, its turns and its latest activity included; sums saturate.
    void add(const TokenCounts& other);

    friend bool operator==(const TokenCounts&, const TokenCounts&) = default;
};

// The message a transcript file counted last, so that the lines that continue it merge into it.
struct LastMessage {
    MessageIds ids;
    QString day;
    QString model;
    QString project;
    QString source;
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cacheRead = 0;
    std::int64_t cacheWrite5m = 0;
    std::int64_t cacheWrite1h = 0;

    friend bool operator==(const LastMessage&, const LastMessage&) = default;
};

inline size_t qHash(const MessageIds& ids, size_t seed = 0) noexcept {
    return qHashMulti(seed, ids.messageId, ids.requestId);
}

// The ledger's persisted state: how far each transcript has been read and the tallies filed so far.
struct LedgerCheckpoint {
    static constexpr std::int64_t currentVersion = 1;
    static constexpr qsizetype maxDays = 400;

    std::int64_t version = currentVersion;
    QMap<QString, std::uint64_t> offsets; // transcript path → bytes read
    QMap<QString, TokenCounts> byModel;
    QMap<QString, QMap<QString, TokenCounts>> byDay;     // day key → model → tallies
    QMap<QString, QMap<QString, TokenCounts>> byProject; // project → model → tallies
    QMap<QString, QMap<QString, TokenCounts>> bySource;  // source label → model → tallies
    QMap<QString, LastMessage> lastMessage;              // transcript path → its last counted message
    CountedMessages countedMessages;                     // ids of every counted message → its day key
    QMap<QString, std::uint64_t> tails;                  // transcript path → fingerprint before its offset

    friend bool operator==(const LedgerCheckpoint&, const LedgerCheckpoint&) = default;

    // "token-ledger.json" in the program's data folder; empty when the platform names none.
    static QString fileURL();

    // Files one record under its model, day, project and (when not empty) source.
    void record(const TokenUsageRecord& record, const QString& dayKey);

    enum class Filing { counted, merged, alreadyCounted };
    // Files a record of transcript `file` so that a message counts once: a line continuing the message
    // the file counted last merges into it (each count the larger, no extra turn), and any other line of
    // a message already counted, here or in another file, counts nothing. Records without ids count.
    Filing recordLine(const QString& file, const MessageIds& ids, const TokenUsageRecord& record,
                      const QString& dayKey);

    // Keeps the 400 latest day keys, and the counted messages of those days. With `latestDay`, days
    // after it go first: a transcript dated centuries ahead must not push the real days out.
    void pruneDays(const std::optional<QString>& latestDay = std::nullopt);

    // Lenient per entry: a bad entry is dropped and the rest of its member kept, and `damaged` says
    // that something was dropped (`badOffsets` names the transcripts whose offset was). Absent when the
    // text is not a JSON object.
    static std::optional<LedgerCheckpoint> decode(const QByteArray& json, bool* damaged = nullptr,
                                                  QStringList* badOffsets = nullptr);
    QByteArray encode() const;

    // A missing file, an unreadable one or another version give the empty checkpoint.
    static struct LoadedCheckpoint load(const QString& path);

    // After a partly damaged file was read: a transcript whose offset was dropped counts as read up to
    // its present end (reading it again would count the turns the kept tallies hold a second time),
    // without the fingerprint taken at its old offset; a model whose own tally was dropped gets it back
    // from its projects' tallies, which hold every turn it had.
    void repairDamage(const QStringList& badOffsets);

    // Whole and atomic; creates the folder. Logs and returns false on failure.
    bool write(const QString& path) const;
};

struct LoadedCheckpoint {
    LedgerCheckpoint checkpoint;
    // The file held something that could not be used; it was moved aside rather than overwritten (or,
    // when only some entries were bad, copied aside and the rest used).
    std::optional<QString> keptAside;
    bool partlyRead = false;
};

} // namespace kestrova::aiusage
