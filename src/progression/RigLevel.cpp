/*
 * Turns raw totals into what the progression shows: XP into a level with the position inside it,
 * composite scores into ranks, and byte counts into XP. It is stateless arithmetic and lookup, so
 * no call depends on an earlier one. The rank search reads its bounds from lowestComposite, which
 * keeps the thresholds in one place, and both byte awards share logScale, differing only in factor
 * and cap.
 */
#include "progression/RigLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::progression {
namespace {

// 50·a·b, held at the top of the range rather than wrapping (only absurd XP totals get there).
qint64 fifty(qint64 a, qint64 b) {
    qint64 out = 0;
    // The second product is tried only once the first has fitted, so an overflow at either step
    // ends at the maximum.
    if (__builtin_mul_overflow(a, b, &out) || __builtin_mul_overflow(out, qint64(50), &out))
        return std::numeric_limits<qint64>::max();
    return out;
}

qint64 logScale(quint64 bytes, double factor, qint64 cap) {
    if (bytes == 0) return 0;
    constexpr quint64 mib = 1048576;
    if (bytes < mib) return 1;
    // For 1 GiB the ratio is 1024 and its log2 is 10, so factor 6 yields 60 and factor 2.5 yields
    // 25.
    const double x = factor * std::log2(static_cast<double>(bytes) / static_cast<double>(mib));
    return std::min<qint64>(cap, std::llround(x)); // llround: halves away from zero
}

} // namespace

RigLevel::Progress RigLevel::progress(qint64 xp) {
    qint64 level = 1;
    qint64 start = 0;
    if (xp >= 1) {
        // Solves 50·l·(l−1) = xp for l, then floors it: 150 XP gives v = 12 and (√13 + 1) / 2 ≈
        // 2.30, so level 2, which starts at 100 and ends at 300.
        const double v = static_cast<double>(xp) * 4.0 / 50.0;
        const auto l = static_cast<qint64>(std::floor((std::sqrt(v + 1) + 1) * 0.5));
        if (l >= 2) {
            level = l;
            start = fifty(l, l - 1);
        }
    }
    const qint64 end = fifty(level, level + 1);
    Progress p;
    p.level = level;
    p.into = xp - start < 1 ? 0 : xp - start;
    // Once both bounds are held at the maximum their difference is 0; the floor of 1 keeps the
    // span usable as a divisor.
    p.span = std::max<qint64>(end - start, 1);
    return p;
}

QList<RigTier> allRigTiers() {
    return {RigTier::bronze,  RigTier::silver,   RigTier::gold, RigTier::platinum,
            RigTier::diamond, RigTier::champion, RigTier::orvel};
}

std::optional<RigTier> rigTierFromRaw(qint64 raw) {
    // These limits are the first and last RigTier values, so a tier added to the enum has to move
    // them too.
    if (raw < 0 || raw > 6) return std::nullopt;
    return static_cast<RigTier>(raw);
}

double lowestComposite(RigTier tier) {
    switch (tier) {
    case RigTier::bronze: return 0;
    case RigTier::silver: return 500;
    case RigTier::gold: return 800;
    case RigTier::platinum: return 1100;
    case RigTier::diamond: return 1500;
    case RigTier::champion: return 2000;
    case RigTier::orvel: return 2800;
    }
    return 0;
}

RigTier rigTierForComposite(double composite) {
    // The order must stay highest first, because the first bound reached wins: 1200 fails 2800,
    // 2000 and 1500, then meets 1100 and is platinum.
    for (RigTier tier : {RigTier::orvel, RigTier::champion, RigTier::diamond, RigTier::platinum, RigTier::gold,
                         RigTier::silver}) {
        if (lowestComposite(tier) <= composite) return tier; // false for NaN
    }
    return RigTier::bronze;
}

QString title(RigTier tier) {
    switch (tier) {
    case RigTier::bronze: return QStringLiteral("Bronze");
    case RigTier::silver: return QStringLiteral("Silver");
    case RigTier::gold: return QStringLiteral("Gold");
    case RigTier::platinum: return QStringLiteral("Platinum");
    case RigTier::diamond: return QStringLiteral("Diamond");
    case RigTier::champion: return QStringLiteral("Champion");
    case RigTier::orvel: return QStringLiteral("Orvel");
    }
    return {};
}

QString symbol(RigTier tier) {
    switch (tier) {
    case RigTier::bronze:
    case RigTier::silver:
    case RigTier::gold: return QStringLiteral("shield.fill");
    case RigTier::platinum:
    case RigTier::diamond: return QStringLiteral("diamond.fill");
    case RigTier::champion: return QStringLiteral("crown.fill");
    case RigTier::orvel: return QStringLiteral("flame.fill");
    }
    return {};
}

qint64 xpForReclaimedBytes(quint64 bytes) { return logScale(bytes, 6.0, 60); }
qint64 xpForFreedMemory(quint64 bytes) { return logScale(bytes, 2.5, 30); }

} // namespace kestrova::progression
