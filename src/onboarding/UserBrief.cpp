#include "onboarding/UserBrief.h"

#include <nlohmann/json.hpp>

namespace kestrova::onboarding {
namespace {

using json = nlohmann::json;

bool flag(const json& doc, const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() && it->get<bool>();
}

// The text elements of a list; anything else in it (and anything but a list) gives nothing.
QStringList texts(const json& doc, const char* key) {
    QStringList out;
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) return out;
    for (const json& e : *it) {
        if (e.is_string()) out.append(QString::fromStdString(e.get<std::string>()));
    }
    return out;
}

} // namespace

QString UserBrief::encode() const {
    json doc = json::object();
    auto list = json::array();
    for (int i = 0; i <= static_cast<int>(core::MacUse::office); ++i) {
        const auto use = static_cast<core::MacUse>(i);
        if (uses.contains(use)) list.push_back(core::toString(use).toStdString());
    }
    auto worryList = json::array();
    for (const QString& w : worries) worryList.push_back(w.toStdString());
    doc["uses"] = list;
    doc["worries"] = worryList;
    doc["isComplete"] = isComplete;
    doc["didGuidedPass"] = didGuidedPass;
    return QString::fromStdString(doc.dump());
}

std::optional<UserBrief> UserBrief::decode(const QString& text) {
    const json doc = json::parse(text.toStdString(), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    UserBrief brief;
    for (const QString& u : texts(doc, "uses")) {
        if (auto use = core::macUseFromString(u)) brief.uses.insert(*use);
    }
    brief.worries = texts(doc, "worries");
    brief.isComplete = flag(doc, "isComplete");
    brief.didGuidedPass = flag(doc, "didGuidedPass");
    return brief;
}

} // namespace kestrova::onboarding
