/*
 * Maps each tier to its name, stay, tint and entry. The switches have no default case, so a
 * compiler can warn about a tier they don't handle; the return after each one covers a value
 * outside the enum.
 */
#include "ui/ActionTier.h"

namespace kestrova::ui {

QString actionTierName(ActionTier tier) {
    switch (tier) {
    case ActionTier::tick: return QStringLiteral("tick");
    case ActionTier::resolve: return QStringLiteral("resolve");
    case ActionTier::payoff: return QStringLiteral("payoff");
    case ActionTier::milestone: return QStringLiteral("milestone");
    }
    return {};
}

// Compares with the output of `actionTierName`, so the spellings live in one place. The match is
// case-sensitive, and an unknown name gives nullopt. A new tier must be added to this list too, or
// its name won't be found.
std::optional<ActionTier> actionTierFromName(const QString& name) {
    for (auto tier : {ActionTier::tick, ActionTier::resolve, ActionTier::payoff, ActionTier::milestone})
        if (actionTierName(tier) == name) return tier;
    return std::nullopt;
}

bool actionTierShowsChip(ActionTier tier) { return tier != ActionTier::tick; }

double actionTierStaySeconds(ActionTier tier) {
    switch (tier) {
    case ActionTier::tick: return 0;
    case ActionTier::resolve: return 2.4;
    case ActionTier::payoff: return 4.0;
    case ActionTier::milestone: return 6.0;
    }
    return 0;
}

QColor actionTierTint(ActionTier tier) {
    switch (tier) {
    // A default QColor is invalid, which stands for no tint.
    case ActionTier::tick: return {};
    case ActionTier::resolve: return QColor::fromRgbF(0.45f, 0.85f, 0.85f);
    case ActionTier::payoff: return QColor::fromRgbF(0.95f, 0.75f, 0.20f);
    case ActionTier::milestone: return QColor::fromRgbF(0.75f, 0.45f, 1.00f);
    }
    return {};
}

bool actionTierSpringsIn(ActionTier tier) {
    return tier == ActionTier::payoff || tier == ActionTier::milestone;
}

double actionTierEntrySeconds(ActionTier tier) {
    switch (tier) {
    case ActionTier::tick: return 0;
    case ActionTier::resolve: return 0.28;
    case ActionTier::payoff:
    case ActionTier::milestone: return 0.38;   // the spring's response
    }
    return 0;
}

} // namespace kestrova::ui
