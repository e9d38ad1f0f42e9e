#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace kestrova::ui {

// How much weight the result of a user action carries; stored as the case name.
enum class ActionTier { tick, resolve, payoff, milestone };

QString actionTierName(ActionTier tier);
std::optional<ActionTier> actionTierFromName(const QString& name);

// A tick is acknowledged by the control itself and never gets a chip.
bool actionTierShowsChip(ActionTier tier);
// How long a chip of the tier stays on screen after it appeared (0 for tick).
double actionTierStaySeconds(ActionTier tier);
QColor actionTierTint(ActionTier tier);
// The entry of a resolve chip eases out; the heavier tiers spring in.
bool actionTierSpringsIn(ActionTier tier);
double actionTierEntrySeconds(ActionTier tier);

} // namespace kestrova::ui
