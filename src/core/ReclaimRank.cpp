/*
 * Maps each removal grade to its fixed texts, symbol and colour, and turns a case name back into
 * its grade. The switches are independent, so a new grade needs a case in each of them, and an
 * entry in allReclaimRanks for the name lookup to find it. None has a default label, which lets
 * the compiler warn about a missing case.
 */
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
    // Reached only by a value outside the enumeration, such as one cast from a bad integer.
    return {};
}

// Compares with reclaimRankName, so the two cannot drift apart. The match is exact and
// case-sensitive: "protected" is found, while the label "Protected" and an empty string give
// nullopt.
std::optional<ReclaimRank> reclaimRankFromName(const QString& name) {
    for (ReclaimRank r : allReclaimRanks)
        if (reclaimRankName(r) == name) return r;
    return std::nullopt;
}

QString reclaimRankLabel(ReclaimRank r) {
    switch (r) {
    case ReclaimRank::rebuilds:
        return QStringLiteral("Rebuilds");
    case ReclaimRank::rebuildsSlowly:
        return QStringLiteral("Slow to rebuild");
    case ReclaimRank::holdsState:
        return QStringLiteral("Holds state");
    case ReclaimRank::protected_:
        return QStringLiteral("Protected");
    }
    return {};
}

QString reclaimRankSymbol(ReclaimRank r) {
    switch (r) {
    case ReclaimRank::rebuilds:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case ReclaimRank::rebuildsSlowly:
        return QStringLiteral("clock.arrow.circlepath");
    case ReclaimRank::holdsState:
        return QStringLiteral("exclamationmark.triangle.fill");
    case ReclaimRank::protected_:
        return QStringLiteral("lock.shield.fill");
    }
    return {};
}

Tint reclaimRankTint(ReclaimRank r) {
    switch (r) {
    case ReclaimRank::rebuilds:
        return Tint::green;
    case ReclaimRank::rebuildsSlowly:
        return Tint::yellow;
    case ReclaimRank::holdsState:
        return Tint::orange;
    case ReclaimRank::protected_:
        return Tint::red;
    }
    // An unknown value gets the same red as protected_, whereas the text functions return an empty
    // string for it.
    return Tint::red;
}

QString reclaimRankExplanation(ReclaimRank r) {
    switch (r) {
    case ReclaimRank::rebuilds:
        return QStringLiteral("Derived data. The app makes it again automatically and nothing is lost.");
    case ReclaimRank::rebuildsSlowly:
        return QStringLiteral(
            "Comes back on its own, but by re-downloading or recompiling — expect a slow next run.");
    case ReclaimRank::holdsState:
        return QStringLiteral(
            "Holds real state. Deleting it can sign you out, lose offline data, or break the app.");
    case ReclaimRank::protected_:
        return QStringLiteral(
            "Your own files — documents, photos, bookmarks, logins. Kestrova refuses to delete these.");
    }
    return {};
}

} // namespace kestrova::core
