/*
 * Translates the welcome's answers between enum values, raw strings, display texts and JSON. The
 * allCases() lists drive the lookup of worries, the choice of the start section and the encoding,
 * so a new enum value belongs there as well as in the switches. Decoding fills a fresh brief, and
 * its helpers throw a local marker type on a wrong JSON type, which decode() turns into an absent
 * result.
 */
#include "onboarding/UserBrief.h"

#include "core/StateFileRead.h"

#include <nlohmann/json.hpp>

namespace kestrova::onboarding {

namespace worry {

// The order is also a ranking: startSection() takes the first match, so slow wins over space.
QList<MacWorry> allCases() { return {MacWorry::slow, MacWorry::space, MacWorry::heat, MacWorry::curious}; }

// These strings are stored in the settings. Renaming one makes answers saved under the old string
// unknown, and decoding then drops them.
QString rawValue(MacWorry w) {
    switch (w) {
    case MacWorry::slow: return QStringLiteral("slow");
    case MacWorry::space: return QStringLiteral("space");
    case MacWorry::heat: return QStringLiteral("heat");
    case MacWorry::curious: return QStringLiteral("curious");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enum values can point out a missing case.
    return {};
}

// Searches through rawValue(), so one table serves both directions. The match is exact: "Slow" is
// absent.
std::optional<MacWorry> fromRawValue(const QString& raw) {
    for (MacWorry w : allCases())
        if (rawValue(w) == raw) return w;
    return std::nullopt;
}

QString title(MacWorry w) {
    switch (w) {
    case MacWorry::slow: return QStringLiteral("It feels slow");
    case MacWorry::space: return QStringLiteral("It's running out of space");
    case MacWorry::heat: return QStringLiteral("It gets hot or noisy");
    case MacWorry::curious: return QStringLiteral("I just want to see what's going on");
    }
    return {};
}

// OnboardingService passes these names unchanged to its section hooks, so a rename here has to be
// matched by whoever sets them.
QString section(MacWorry w) {
    switch (w) {
    case MacWorry::slow: return QStringLiteral("overview");
    case MacWorry::space: return QStringLiteral("storage");
    case MacWorry::heat: return QStringLiteral("sensors");
    case MacWorry::curious: return QStringLiteral("rig");
    }
    return {};
}

QString startSection(const QSet<MacWorry>& worries) {
    // For the set {curious, heat}, heat comes first in the list and gives "sensors". An empty set
    // falls through to "rig", the section curious also leads to.
    for (MacWorry w : allCases())
        if (worries.contains(w)) return section(w);
    return QStringLiteral("rig");
}

} // namespace worry

namespace use {

using core::MacUse;

// A use left out of this list would get no chip row, and encode() would not write it even if the
// set held it.
QList<MacUse> allCases() {
    return {MacUse::everyday, MacUse::music, MacUse::visual, MacUse::code,
            MacUse::trading,  MacUse::games, MacUse::office};
}

QString title(MacUse u) {
    switch (u) {
    case MacUse::everyday: return QStringLiteral("Everyday things");
    case MacUse::music: return QStringLiteral("Music and audio");
    case MacUse::visual: return QStringLiteral("Photos and video");
    case MacUse::code: return QStringLiteral("Writing code");
    case MacUse::trading: return QStringLiteral("Trading and markets");
    case MacUse::games: return QStringLiteral("Games");
    case MacUse::office: return QStringLiteral("Work and study");
    }
    return {};
}

QString detail(MacUse u) {
    switch (u) {
    case MacUse::everyday: return QStringLiteral("Web, email, messages, photos");
    case MacUse::music: return QStringLiteral("Recording, producing, DJing");
    case MacUse::visual: return QStringLiteral("Editing, exporting, retouching");
    case MacUse::code: return QStringLiteral("Development tools and builds");
    case MacUse::trading: return QStringLiteral("Charts, market data, wallets");
    case MacUse::games: return QStringLiteral("Playing, streaming, capture");
    case MacUse::office: return QStringLiteral("Documents, spreadsheets, calls");
    }
    return {};
}

// SF Symbols names, not texts for display.
QString symbol(MacUse u) {
    switch (u) {
    case MacUse::everyday: return QStringLiteral("house");
    case MacUse::music: return QStringLiteral("music.note");
    case MacUse::visual: return QStringLiteral("camera");
    case MacUse::code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case MacUse::trading: return QStringLiteral("chart.line.uptrend.xyaxis");
    case MacUse::games: return QStringLiteral("gamecontroller");
    case MacUse::office: return QStringLiteral("doc.text");
    }
    return {};
}

} // namespace use

namespace {

using json = nlohmann::ordered_json;

// Thrown by the two helpers below and caught in decode(). It carries no detail because the result
// only says whether the text could be read.
struct Unreadable {};

// Missing or null reads as false. There is no conversion: a 1 or the string "true" makes the whole
// brief unreadable.
bool flag(const json& doc, const char* key) {
    const auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw Unreadable{};
    return it->get<bool>();
}

// The raw values of a list member; a value this version does not know is skipped (a newer version's
// answer must not cost the user the others).
template <typename T, typename FromRaw>
QSet<T> cases(const json& doc, const char* key, FromRaw fromRaw) {
    QSet<T> out;
    const auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return out;
    if (!it->is_array()) throw Unreadable{};
    // The list ["slow", "other", "slow"] gives just slow, while ["slow", 3] throws, because a
    // wrong type is treated more strictly than an unknown word.
    for (const json& e : *it) {
        if (!e.is_string()) throw Unreadable{};
        if (auto c = fromRaw(QString::fromStdString(e.get<std::string>()))) out.insert(*c);
    }
    return out;
}

} // namespace

// Walking allCases() gives equal briefs the same bytes whatever order their sets iterate in, and
// ordered_json keeps the members in the order they are assigned.
QByteArray UserBrief::encode() const {
    json usesList = json::array();
    for (core::MacUse u : use::allCases())
        if (uses.contains(u)) usesList.push_back(core::toString(u).toStdString());
    json worryList = json::array();
    for (MacWorry w : worry::allCases())
        if (worries.contains(w)) worryList.push_back(worry::rawValue(w).toStdString());
    json doc = json::object();
    doc["uses"] = usesList;
    doc["worries"] = worryList;
    doc["isComplete"] = isComplete;
    doc["didGuidedPass"] = didGuidedPass;
    return QByteArray::fromStdString(doc.dump());
}

std::optional<UserBrief> UserBrief::decode(const QByteArray& text) {
    // A failed parse becomes a JSON null, so the object test below rejects it together with arrays
    // and plain values.
    const json doc = core::parseStateJson(text).value_or(json());
    if (!doc.is_object()) return std::nullopt;
    try {
        // Filled locally, so a throw at a later member discards what was already read instead of
        // returning half a brief.
        UserBrief brief;
        brief.uses = cases<core::MacUse>(doc, "uses", core::macUseFromString);
        brief.worries = cases<MacWorry>(doc, "worries", worry::fromRawValue);
        brief.isComplete = flag(doc, "isComplete");
        brief.didGuidedPass = flag(doc, "didGuidedPass");
        return brief;
    } catch (const Unreadable&) {
        return std::nullopt;
    }
}

} // namespace kestrova::onboarding
