#pragma once

#include "aiusage/LedgerCheckpoint.h"
#include "aiusage/TokenUsageRecord.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>

namespace kestrova::aiusage {

// What the ledger publishes from its tallies: four sorted lists and the spend and turn figures.
struct LedgerRollups {
    QList<TokenRollup> byModel;   // cost descending
    QList<TokenRollup> bySource;  // cost, then tokens, descending
    QList<TokenRollup> byProject; // cost descending
    QList<TokenRollup> byDay;     // oldest first, the 30 latest days
    double todayCost = 0;
    double weekCost = 0; // today and the six calendar days before it
    double monthCost = 0;
    double allTimeCost = 0;
    std::int64_t todayTokens = 0;
    std::int64_t recentTurns = 0; // live-tail records of the last 300 s
    std::int64_t allTimeTurns = 0;

    friend bool operator==(const LedgerRollups&, const LedgerRollups&) = default;
};

namespace rollups {

inline constexpr qsizetype maxDayRows = 30;
inline constexpr qint64 recentSeconds = 300;
// How far ahead of the clock a record's time may be and still count as recent: another machine's
// clock, or this one's set a little back.
inline constexpr qint64 clockSkewSeconds = 300;

// US dollars of one model's tallies at its price; 0 when the model has no price.
double costOf(const QString& model, const TokenCounts& counts);

// One row summing the tallies of every model of `counts`.
TokenRollup fromCounts(const QString& id, const QString& label, const QMap<QString, TokenCounts>& counts);

// One row per key, id and label both the key.
QList<TokenRollup> keyedRollups(const QMap<QString, QMap<QString, TokenCounts>>& tallies);

// One row per project, labelled with the last component of its path.
QList<TokenRollup> projectRollups(const QMap<QString, QMap<QString, TokenCounts>>& tallies);
QString projectLabel(const QString& project);

// Pure apart from pricing; `now` is read in the current time zone. Safe off the main thread.
LedgerRollups compute(const QMap<QString, TokenCounts>& byModel,
                      const QMap<QString, QMap<QString, TokenCounts>>& byDay,
                      const QMap<QString, QMap<QString, TokenCounts>>& byProject,
                      const QMap<QString, QMap<QString, TokenCounts>>& bySource,
                      const QList<TokenUsageRecord>& liveTail, const QDateTime& now);

// The live-tail records no older than 300 s at `now`.
std::int64_t recentTurns(const QList<TokenUsageRecord>& liveTail, const QDateTime& now);

} // namespace rollups
} // namespace kestrova::aiusage
