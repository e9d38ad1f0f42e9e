/*
 * Turns the plain strings and numbers that QML passes into action outcomes. Each builder makes its
 * own kind of value, then hands it to one shared helper that resolves the tier name and maps an
 * empty detail to none.
 */
#include "ui/KitValues.h"

#include <cmath>
#include <limits>

namespace kestrova::ui {

namespace {

ActionOutcome build(const QString& tier, const QString& label, ActionValue value, const QString& detail) {
    return ActionOutcome::make(actionTierFromName(tier).value_or(ActionTier::tick), label, std::move(value),
                               detail.isEmpty() ? std::nullopt : std::optional<QString>(detail));
}

} // namespace

ActionOutcome KitValues::countingOutcome(const QString& tier, const QString& label, double target,
                                         const QString& unit, int decimals, const QString& detail) const {
    return build(tier, label, ActionValue::makeCounting(target, unit, decimals), detail);
}

ActionOutcome KitValues::bytesOutcome(const QString& tier, const QString& label, double bytes,
                                      const QString& detail) const {
    // JavaScript numbers arrive as doubles; negative or broken counts are no bytes.
    const double safe = std::isfinite(bytes) && bytes > 0 ? bytes : 0;
    // Casting a double of 2^64 or more to 64 bits is undefined, so such counts stop at the largest
    // value. Fractions are cut: 1536.9 gives 1536, while -5 and NaN have already become 0.
    const auto count = safe >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                      : static_cast<std::uint64_t>(safe);
    return build(tier, label, ActionValue::bytes(count), detail);
}

ActionOutcome KitValues::labelOutcome(const QString& tier, const QString& label, const QString& text,
                                      const QString& detail) const {
    return build(tier, label, ActionValue::makeLabel(text), detail);
}

} // namespace kestrova::ui
