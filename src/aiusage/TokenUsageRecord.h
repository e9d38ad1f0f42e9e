#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrova::aiusage {

// One assistant turn, read from a transcript line.
struct TokenUsageRecord {
    QDateTime timestamp;
    QString model;
    QString project; // the agent's working directory for transcripts
    QString source;  // label of the transcript folder; may be empty
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t cacheReadTokens = 0;
    std::int64_t cacheWrite5mTokens = 0;
    std::int64_t cacheWrite1hTokens = 0;

    friend bool operator==(const TokenUsageRecord&, const TokenUsageRecord&) = default;
};

// One row of a rollup list (by model, source, project or day).
struct TokenRollup {
    QString id;
    QString label;
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cacheRead = 0;
    std::int64_t cacheWrite = 0; // both lifetimes
    double cost = 0;
    std::int64_t turns = 0;
    std::optional<QDateTime> lastActivity;

    friend bool operator==(const TokenRollup&, const TokenRollup&) = default;
};

} // namespace kestrova::aiusage

// Its members move as bytes, so a growing list of records can be reallocated in place rather than copied.
Q_DECLARE_TYPEINFO(kestrova::aiusage::TokenUsageRecord, Q_RELOCATABLE_TYPE);
