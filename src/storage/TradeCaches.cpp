/*
 * Raises the rank of a cache folder by matching fragments of its name against a table of tools
 * kept per use. The table is code: trades() builds the entries of one use, and floor() walks the
 * declared uses in a fixed order, tests the name against each entry and keeps the strongest
 * verdict found. Nothing is stored between calls, so the result depends on the name and the uses
 * alone. A name that matches nothing gives no verdict, which differs from a verdict with a low
 * rank.
 */
#include "storage/TradeCaches.h"

#include <array>

namespace kestrova::storage::TradeCaches {
using core::MacUse;
using core::ReclaimRank;

namespace {

// QSet has no dependable iteration order, so floor() walks this array instead; otherwise the
// reason shown for a name that fits two uses could change between runs. A use left out of this
// array is skipped by floor() even when trades() has entries for it.
constexpr std::array<MacUse, 7> useOrder{MacUse::everyday, MacUse::music,  MacUse::visual, MacUse::code,
                                         MacUse::trading,  MacUse::games, MacUse::office};

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a use added
// without a case. Fragments must be written in lower case, because floor() compares them with a
// lowered name.
QList<Trade> trades(MacUse use) {
    switch (use) {
    case MacUse::everyday:
    case MacUse::office:
        return {};
    case MacUse::music:
        return {Trade{{"audiounitcache", "audio unit", "avaudio", "auval", "waves", "native instruments", "komplete",
                       "kontakt", "maschine", "reaktor", "izotope", "arturia", "universal audio", "uad", "ableton",
                       "logic pro", "com.apple.logic", "fl studio", "image-line", "steinberg", "cubase", "presonus",
                       "pro tools", "avid", "serato", "traktor", "rekordbox", "spectrasonics", "omnisphere",
                       "celemony", "melodyne", "soundtoys", "fabfilter", "xfer", "soundbank", "sample library",
                       "waveform", "peak files"},
                      ReclaimRank::rebuildsSlowly,
                      QStringLiteral("A music tool's cache. It rebuilds on its own, but a plugin rescan or a sample "
                                     "re-index can take a long time — and it will happen the next time you open the "
                                     "app.")}};
    case MacUse::visual:
        return {Trade{{"final cut", "com.apple.finalcut", "com.apple.motion", "compressor", "davinci", "blackmagic",
                       "resolve", "premiere", "after effects", "media cache", "mediacache", "capture one",
                       "lightroom", "proxy", "prores", "render files", "optimized media", "peak files"},
                      ReclaimRank::rebuildsSlowly,
                      QStringLiteral("An editing cache. It rebuilds, but re-rendering proxies or previews for a large "
                                     "project takes real time on the next open.")}};
    case MacUse::code:
        return {Trade{{"deriveddata", "coresimulator", "com.apple.dt", "swiftpm", "spm", "node_modules", "ccache",
                       "sccache", "bazel", "buck-out", "virtualenv", "conda", "rustup", "toolchain", "sdkmanager"},
                      ReclaimRank::rebuildsSlowly,
                      QStringLiteral("A build cache. Removing it is safe, but the next clean build has to do all the "
                                     "work again.")}};
    case MacUse::trading:
        // Two entries, because the floors differ: market data can be downloaded again, while
        // wallet folders hold state. floor() tests both, so a name with a fragment from each is
        // judged by the higher of the two ranks.
        return {Trade{{"thinkorswim", "tradingview", "tradestation", "tastytrade", "metatrader", "ninjatrader",
                       "sierra chart", "multicharts", "interactive brokers", "trader workstation", "bloomberg",
                       "webull", "robinhood", "schwab", "fidelity", "etrade", "e-trade", "coinbase", "kraken",
                       "binance", "market data", "chartdata", "quotes", "historical"},
                      ReclaimRank::rebuildsSlowly,
                      QStringLiteral("A trading tool's cache. It refills by re-downloading price history, which is "
                                     "slow, sometimes rate-limited, and occasionally something you pay for.")},
                Trade{{"coinomi", "electrum", "exodus", "ledger live", "trezor", "metamask", "wallet"},
                      ReclaimRank::holdsState,
                      QStringLiteral("Wallet data. Your keys are not kept here, but removing this can log you out and "
                                     "start a long re-sync — and doing that to a wallet is not something to find out "
                                     "about afterwards.")}};
    case MacUse::games:
        return {Trade{{"shadercache", "shader_cache", "gpucache", "battle.net", "epic games", "riot", "origin",
                       "ubisoft"},
                      ReclaimRank::rebuildsSlowly,
                      QStringLiteral("A game's shader or asset cache. It rebuilds during play, which usually means a "
                                     "stuttery first session.")}};
    }
    // Reached for a value outside the listed uses; it then counts as a use without trades.
    return {};
}

std::optional<core::ReclaimVerdict> floor(const QString& name, const QSet<MacUse>& uses) {
    if (uses.isEmpty()) return std::nullopt;
    // QString::contains is case-sensitive by default, so "Ableton Live" has to become "ableton
    // live" before the fragment "ableton" can be found in it.
    const QString lower = name.toLower();
    std::optional<core::ReclaimVerdict> result;
    for (MacUse use : useOrder) {
        if (!uses.contains(use)) continue;
        for (const Trade& trade : trades(use)) {
            bool matched = false;
            for (const QString& fragment : trade.names) {
                if (lower.contains(fragment)) {
                    matched = true;
                    break;
                }
            }
            // The break above ends the search through one entry's fragments, not through the
            // entries, so later entries and uses can still raise the result.
            if (!matched) continue;
            // Strictly greater, so an equal rank keeps the earlier reason. With music and visual
            // both declared, "Peak Files" matches both at rebuildsSlowly, and the music text stays
            // because music comes first in useOrder.
            if (!result || core::rawValue(trade.floor) > core::rawValue(result->rank))
                result = core::ReclaimVerdict{trade.floor, trade.reason};
        }
    }
    return result;
}

} // namespace kestrova::storage::TradeCaches
