#include "core/ReclaimRank.h"

namespace kestrova::core {

QString reclaimRankName(ReclaimRank r) {
    switch (r) {
    case ReclaimRank::rebuilds:
        return QStringLiteral("rebuilds");
    case ReclaimRank::rebuildsSlowly:
        return QStringLiteral("rebuildsSlowly");
    case ReclaimRank::holdsState:
        return QStringLiteral("holdsState");
    case ReclaimRank::protected_:
        return QStringLiteral("protected");
    }
    return {};
}

std::optional<ReclaimRank> reclaimRankFromName(const QString& name) {
    for (ReclaimRank r : allReclaimRanks)
        if (reclaimRankName(r) == name) return r;
    return std::nullopt;
}

} // namespace kestrova::core
