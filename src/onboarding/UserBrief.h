#pragma once

#include "onboarding/MacUse.h"

#include <QSet>
#include <QStringList>

namespace kestrova::onboarding {

// The user's answers to the welcome questions and how far the first run went.
struct UserBrief {
    QSet<MacUse> uses;
    QStringList worries;
    bool isComplete = false;
    bool didGuidedPass = false;

    friend bool operator==(const UserBrief&, const UserBrief&) = default;
};

} // namespace kestrova::onboarding
