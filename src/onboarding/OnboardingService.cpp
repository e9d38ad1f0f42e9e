#include "onboarding/OnboardingService.h"

#include "core/LifecycleLog.h"
#include "core/UserDefaults.h"

namespace kestrova::onboarding {
using core::lifecycle;

OnboardingService::OnboardingService(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    brief_ = storedBrief().value_or(UserBrief{});
    qCDebug(lifecycle).noquote() << "OnboardingService constructed";
}

std::optional<UserBrief> OnboardingService::storedBrief() const {
    const auto text = defaults_.jsonText(briefKey);
    return text ? UserBrief::decode(*text) : std::nullopt;
}

void OnboardingService::setUses(const QSet<core::MacUse>& uses) {
    brief_.uses = uses;
    save();
    if (onUsesChanged) onUsesChanged();
}

void OnboardingService::adoptReturningUser(bool visitedBefore) {
    qCDebug(lifecycle).noquote() << "OnboardingService adoptReturningUser" << visitedBefore;
    // A stored value that is no brief counts as none: it holds nothing to keep.
    if (!visitedBefore || storedBrief()) return;
    brief_.isComplete = true;
    brief_.didGuidedPass = true;
    save();
}

void OnboardingService::save() { defaults_.setValue(briefKey, brief_.encode()); }

} // namespace kestrova::onboarding
