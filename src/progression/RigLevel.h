#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrova::progression {

// The level curve: level L begins at 50·L·(L−1) XP and spans 100·L XP.
struct RigLevel {
    struct Progress {
        qint64 level = 1;
        qint64 into = 0;
        qint64 span = 100;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    static Progress progress(qint64 xp);
};

// The rank ladder over composite benchmark scores (1000 is the reference machine), lowest first.
enum class RigTier : int { bronze = 0, silver, gold, platinum, diamond, champion, orvel };

QList<RigTier> allRigTiers();
std::optional<RigTier> rigTierFromRaw(qint64 raw);
// The lowest composite of the tier.
double lowestComposite(RigTier tier);
// Always a tier: anything below 500, negative scores and NaN included, is bronze; a bound belongs to
// the higher tier.
RigTier rigTierForComposite(double composite);
QString title(RigTier tier);  // "Bronze" … "Orvel"
QString symbol(RigTier tier); // the symbol name of the tier's badge

// XP for bytes moved to the Trash (0 to 60) and for memory freed (0 to 30): 1 below 1 MiB, otherwise a
// logarithmic scale rounded half away from zero.
qint64 xpForReclaimedBytes(quint64 bytes);
qint64 xpForFreedMemory(quint64 bytes);

} // namespace kestrova::progression
