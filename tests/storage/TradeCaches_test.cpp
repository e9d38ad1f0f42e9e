/*
 * Checks how the uses someone picks for a machine raise the rank of caches that matter to them.
 * Each use maps to a list of trades, and a trade joins names to a floor rank and a reason. The
 * floor lookup takes an item name and a set of uses and returns the strongest match, or nothing.
 * One test pins the tables themselves, the other the lookup over them.
 */
#include "storage/TradeCaches.h"

#include <gtest/gtest.h>

using namespace kestrova::storage;
using kestrova::core::MacUse;
using kestrova::core::ReclaimRank;

namespace {

// Takes the expected text from the table, so rewording a reason doesn't break the lookup test.
// Trade 1 is the second entry, which only trading has.
QString reasonOf(MacUse use, int trade = 0) {
    return TradeCaches::trades(use).at(trade).reason;
}

} // namespace

TEST(TradeCaches, TablesHaveTheirTradesAndFragmentCounts) {
    EXPECT_TRUE(TradeCaches::trades(MacUse::everyday).isEmpty());
    EXPECT_TRUE(TradeCaches::trades(MacUse::office).isEmpty());
    const std::pair<MacUse, QList<qsizetype>> counts[] = {{MacUse::music, {38}}, {MacUse::visual, {18}},
                                                          {MacUse::code, {15}},  {MacUse::trading, {24, 7}},
                                                          {MacUse::games, {8}}};
    for (const auto& [use, sizes] : counts) {
        const auto trades = TradeCaches::trades(use);
        ASSERT_EQ(trades.size(), sizes.size());
        for (qsizetype i = 0; i < trades.size(); ++i) {
            EXPECT_EQ(trades[i].names.size(), sizes[i]);
            // The table must be lower case while lookups ignore case: "DERIVEDDATA" still finds
            // the code trade.
            for (const QString& n : trades[i].names) EXPECT_EQ(n, n.toLower());
        }
    }
    EXPECT_EQ(TradeCaches::trades(MacUse::trading)[1].floor, ReclaimRank::holdsState);
    EXPECT_EQ(TradeCaches::trades(MacUse::games)[0].floor, ReclaimRank::rebuildsSlowly);
}

TEST(TradeCaches, FloorTable) {
    using Uses = QSet<MacUse>;
    struct Row {
        const char* name;
        Uses uses;
        std::optional<ReclaimRank> rank;
        QString reason;
    };
    const Row rows[] = {
        {"DerivedData", {}, std::nullopt, {}},
        {"Peak Files", {MacUse::everyday, MacUse::office}, std::nullopt, {}},
        // Both the music and the editing trade match; music comes first among equal floors.
        {"Peak Files", {MacUse::visual, MacUse::music}, ReclaimRank::rebuildsSlowly, reasonOf(MacUse::music)},
        {"Peak Files", {MacUse::visual}, ReclaimRank::rebuildsSlowly, reasonOf(MacUse::visual)},
        // The wallet trade's higher floor beats the earlier tool match.
        {"Coinbase Wallet", {MacUse::trading}, ReclaimRank::holdsState, reasonOf(MacUse::trading, 1)},
        {"Ledger Live", {MacUse::trading}, ReclaimRank::holdsState, reasonOf(MacUse::trading, 1)},
        {"spm-cache", {MacUse::code}, ReclaimRank::rebuildsSlowly, reasonOf(MacUse::code)},
        {"OriginThumbs", {MacUse::games}, ReclaimRank::rebuildsSlowly, reasonOf(MacUse::games)},
        {"DerivedData", {MacUse::music}, std::nullopt, {}},
        {"DERIVEDDATA", {MacUse::code, MacUse::music}, ReclaimRank::rebuildsSlowly, reasonOf(MacUse::code)},
    };
    for (const Row& r : rows) {
        const auto f = TradeCaches::floor(QString::fromUtf8(r.name), r.uses);
        // Asserted, not just expected, because the lines below dereference r.rank once f is known
        // to hold a value.
        ASSERT_EQ(f.has_value(), r.rank.has_value()) << r.name;
        if (!f) continue;
        EXPECT_EQ(f->rank, *r.rank) << r.name;
        EXPECT_EQ(f->reason, r.reason) << r.name;
    }
}
