#pragma once

#include "aiusage/ProviderAccount.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <cstdint>

namespace kestrova::aiusage {

// One day of an account's reported usage.
struct ProviderUsageBucket {
    QDateTime start;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t cacheReadTokens = 0;
    std::int64_t cacheWriteTokens = 0;
    double cost = 0;
    friend bool operator==(const ProviderUsageBucket&, const ProviderUsageBucket&) = default;
};

// One model over an account's look-back window.
struct ProviderModelUsage {
    QString model;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::int64_t cacheReadTokens = 0;
    std::int64_t cacheWriteTokens = 0;
    double cost = 0;
    friend bool operator==(const ProviderModelUsage&, const ProviderModelUsage&) = default;
};

// One account's usage as fetched.
struct ProviderUsageSnapshot {
    QUuid accountID;
    ProviderKind kind = ProviderKind::anthropic;
    QString accountName;
    QDateTime fetchedAt;
    QList<ProviderUsageBucket> daily;
    QList<ProviderModelUsage> byModel;
    friend bool operator==(const ProviderUsageSnapshot&, const ProviderUsageSnapshot&) = default;

    std::int64_t totalTokens() const;
    // Tokens of the models that have no price.
    std::int64_t unpricedTokens() const;
    // The spend of the calendar month of `now` in `zone`; a bucket that straddles the month start counts
    // whole.
    double monthCost(const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
};

} // namespace kestrova::aiusage
