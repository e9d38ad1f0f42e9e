/*
 * Builds an outcome with a fresh random id, which makes it valid and unequal to outcomes built
 * before it.
 */
#include "ui/ActionOutcome.h"

namespace kestrova::ui {

ActionOutcome ActionOutcome::make(ActionTier tier, QString label, ActionValue value,
                                  std::optional<QString> detail) {
    ActionOutcome o;
    o.id_ = QUuid::createUuid();
    o.tier_ = tier;
    o.label_ = std::move(label);
    o.value_ = std::move(value);
    o.detail_ = std::move(detail);
    return o;
}

} // namespace kestrova::ui
