#pragma once

#include "aiusage/TokenUsageRecord.h"
#include "aiusage/TranscriptFormat.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace kestrova::aiusage {

// The ids a Claude Code line carries, by which one message spread over several lines counts once.
struct MessageIds {
    QString messageId; // "message" → "id"
    QString requestId; // "requestId"
    bool isEmpty() const { return messageId.isEmpty() && requestId.isEmpty(); }
    friend bool operator==(const MessageIds&, const MessageIds&) = default;
};

struct ParsedLine {
    enum class Outcome {
        record,     // `record` holds the turn
        noRecord,   // a JSON object that holds no usable usage
        unreadable, // not one JSON object: invalid, cut short, not UTF-8, too long or of another type
    };
    Outcome outcome = Outcome::noRecord;
    std::optional<TokenUsageRecord> record;
    MessageIds ids; // only for records of the Claude Code parser
};

// Turns one transcript line into at most one record. One parser per scan task: it keeps its buffers
// between lines and is not shared between threads.
class TranscriptParser {
public:
    // Lines beyond this are never decoded; the scan discards them too.
    static constexpr std::size_t maxLineBytes = 8 * 1024 * 1024;

    TranscriptParser();
    ~TranscriptParser();
    TranscriptParser(const TranscriptParser&) = delete;
    TranscriptParser& operator=(const TranscriptParser&) = delete;

    // The byte prefilter: whether the line can hold token usage at all (it mentions "usage" or "Usage").
    static bool lineMentionsUsage(std::string_view line);

    // `line` without its line feed; `label` is the folder's label, `folder` the transcript file's
    // parent folder (the generic format's fallback project).
    ParsedLine parse(std::string_view line, TranscriptFormat format, const QString& label,
                     const QString& folder);

    // One shared copy of each distinct text, process-wide.
    static QString internString(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrova::aiusage

Q_DECLARE_TYPEINFO(kestrova::aiusage::MessageIds, Q_RELOCATABLE_TYPE);
