#pragma once

#include "core/MacUse.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kestrova::onboarding {

// Why the user came to the program; each reason leads to one section of the dashboard.
enum class MacWorry { slow, space, heat, curious };

inline size_t qHash(MacWorry worry, size_t seed = 0) { return ::qHash(static_cast<int>(worry), seed); }

namespace worry {
QList<MacWorry> allCases(); // declaration order
QString rawValue(MacWorry w);
std::optional<MacWorry> fromRawValue(const QString& raw);
QString title(MacWorry w);
// The raw name of the dashboard section the reason leads to.
QString section(MacWorry w);
// The section the dashboard opens on after the welcome: the first reason in declaration order, else "rig".
QString startSection(const QSet<MacWorry>& worries);
} // namespace worry

namespace use {
QList<core::MacUse> allCases(); // declaration order
QString title(core::MacUse u);
QString detail(core::MacUse u);
QString symbol(core::MacUse u);
} // namespace use

// The user's answers to the welcome questions and how far the first run went.
struct UserBrief {
    QSet<core::MacUse> uses;
    QSet<MacWorry> worries;
    bool isComplete = false;
    bool didGuidedPass = false;

    friend bool operator==(const UserBrief&, const UserBrief&) = default;

    // Compact UTF-8 JSON {"uses":[…],"worries":[…],"isComplete":…,"didGuidedPass":…}, all four always.
    QByteArray encode() const;
    // Members in any order, others ignored, missing or null ones at their default, repeats counted once,
    // a raw value this version does not know skipped. Absent when the text is no JSON object or a member
    // (or an element of a list) has another JSON type.
    static std::optional<UserBrief> decode(const QByteArray& json);
};

} // namespace kestrova::onboarding
