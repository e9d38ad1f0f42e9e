#pragma once

#include "onboarding/UserBrief.h"

#include <QObject>
#include <functional>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::onboarding {

// The user's brief, kept in the setting "userBrief" (JSON). The welcome flow itself is not built yet.
class OnboardingService : public QObject {
    Q_OBJECT
public:
    static inline const QString briefKey = QStringLiteral("userBrief");

    explicit OnboardingService(core::UserDefaults& defaults, QObject* parent = nullptr);

    const UserBrief& brief() const { return brief_; }
    // The user set the kinds of use (also when they did not change).
    void setUses(const QSet<core::MacUse>& uses);
    // A returning user (sections visited before, no brief stored) skips the welcome flow.
    void adoptReturningUser(bool visitedBefore);

    std::function<void()> onUsesChanged;

private:
    std::optional<UserBrief> storedBrief() const;
    void save();

    core::UserDefaults& defaults_;
    UserBrief brief_;
};

} // namespace kestrova::onboarding
