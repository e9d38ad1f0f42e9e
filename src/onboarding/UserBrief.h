#pragma once

#include "core/MacUse.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::onboarding {

// The user's answers to the welcome questions and how far the first run went.
struct UserBrief {
    QSet<core::MacUse> uses;
    QStringList worries;
    bool isComplete = false;
    bool didGuidedPass = false;

    friend bool operator==(const UserBrief&, const UserBrief&) = default;

    // Compact JSON {"uses":[…], "worries":[…], "isComplete":…, "didGuidedPass":…}, uses in case order.
    QString encode() const;
    // Absent unless the text is a JSON object. Inside one, a field that is missing or of another type
    // keeps its default, and so does a use or worry that is not text (or not a known use).
    static std::optional<UserBrief> decode(const QString& json);
};

} // namespace kestrova::onboarding
