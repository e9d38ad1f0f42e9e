#include "onboarding/OnboardingService.h"

#include "core/UserDefaults.h"

#include <QLoggingCategory>
#include <nlohmann/json.hpp>

namespace kestrova::onboarding {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

OnboardingService::OnboardingService(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    if (const auto text = defaults_.stringValue(briefKey)) {
        const std::string raw = text->toStdString();
        const auto doc = nlohmann::json::parse(raw, nullptr, false);
        if (doc.is_object()) {
            if (auto it = doc.find("uses"); it != doc.end() && it->is_array()) {
                for (const auto& u : *it) {
                    if (!u.is_string()) continue;
                    if (auto use = macUseFromString(QString::fromStdString(u.get<std::string>()))) brief_.uses.insert(*use);
                }
            }
            if (auto it = doc.find("worries"); it != doc.end() && it->is_array()) {
                for (const auto& w : *it) {
                    if (w.is_string()) brief_.worries.append(QString::fromStdString(w.get<std::string>()));
                }
            }
            brief_.isComplete = doc.value("isComplete", false);
            brief_.didGuidedPass = doc.value("didGuidedPass", false);
        }
    }
    qCDebug(lifecycle).noquote() << "OnboardingService constructed";
}

void OnboardingService::setUses(const QSet<MacUse>& uses) {
    brief_.uses = uses;
    save();
    if (onUsesChanged) onUsesChanged();
}

void OnboardingService::adoptReturningUser(bool visitedBefore) {
    qCDebug(lifecycle).noquote() << "OnboardingService adoptReturningUser" << visitedBefore;
    if (!visitedBefore || defaults_.contains(briefKey)) return;
    brief_.isComplete = true;
    brief_.didGuidedPass = true;
    save();
}

void OnboardingService::save() {
    nlohmann::json doc = nlohmann::json::object();
    auto uses = nlohmann::json::array();
    for (int i = 0; i <= static_cast<int>(MacUse::office); ++i) {
        if (brief_.uses.contains(static_cast<MacUse>(i))) uses.push_back(toString(static_cast<MacUse>(i)).toStdString());
    }
    auto worries = nlohmann::json::array();
    for (const QString& w : brief_.worries) worries.push_back(w.toStdString());
    doc["uses"] = uses;
    doc["worries"] = worries;
    doc["isComplete"] = brief_.isComplete;
    doc["didGuidedPass"] = brief_.didGuidedPass;
    defaults_.setValue(briefKey, QString::fromStdString(doc.dump()));
}

} // namespace kestrova::onboarding
