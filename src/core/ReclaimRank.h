#pragma once

#include "core/Tint.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kestrova::core {

// Holds the enumeration's meta-object so views and logs can name the cases.
struct ReclaimRankMeta {
    Q_GADGET
public:
    // How safe removal is, safest first. The raw values 0 to 3 are the coded form and the order.
    // `protected` is a C++ keyword, hence the trailing underscore; its name as text is "protected".
    enum class ReclaimRank : int { rebuilds = 0, rebuildsSlowly = 1, holdsState = 2, protected_ = 3 };
    Q_ENUM(ReclaimRank)
};
using ReclaimRank = ReclaimRankMeta::ReclaimRank;

inline constexpr std::array<ReclaimRank, 4> allReclaimRanks{
    ReclaimRank::rebuilds, ReclaimRank::rebuildsSlowly, ReclaimRank::holdsState, ReclaimRank::protected_};

constexpr int rawValue(ReclaimRank r) {
    return static_cast<int>(r);
}

// Decoding accepts only the four raw values.
constexpr std::optional<ReclaimRank> reclaimRankFromRaw(qint64 raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<ReclaimRank>(raw);
}

// The case name: "rebuilds", "rebuildsSlowly", "holdsState", "protected".
QString reclaimRankName(ReclaimRank r);
std::optional<ReclaimRank> reclaimRankFromName(const QString& name);

// The one vocabulary of the grades, fixed per case: what the badge and the legend show.
QString reclaimRankLabel(ReclaimRank r);
// The symbol name, as the interface kit's symbol table knows it.
QString reclaimRankSymbol(ReclaimRank r);
// Green, yellow, orange or red, from the most to the least safe to delete.
Tint reclaimRankTint(ReclaimRank r);
QString reclaimRankExplanation(ReclaimRank r);

} // namespace kestrova::core
