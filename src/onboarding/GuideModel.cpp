/*
 * Reads and writes three preference keys in a defaults store and turns their values into sentences
 * for the guide. Nothing is cached here: each getter asks the store, and the store's change
 * signal, filtered by key, tells bound views to read again. A write made elsewhere therefore
 * reaches them just as one made through the setters does.
 */
#include "onboarding/GuideModel.h"

#include "core/UserDefaults.h"
#include <climits>

namespace kestrova::onboarding {

namespace {
const QString kExplain = QStringLiteral("explainInPlainLanguage");
const QString kAlerts = QStringLiteral("alertsEnabled");
const QString kCeiling = QStringLiteral("cacheRiskCeiling");
} // namespace

GuideModel::GuideModel(QObject* parent) : GuideModel(core::UserDefaults::standard(), parent) {}

GuideModel::GuideModel(core::UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    connect(&defaults_, &core::UserDefaults::changed, this, [this](const QString& key) {
        // One signal serves every property, so a change of one key makes bindings to the others
        // read again too.
        if (key == kExplain || key == kAlerts || key == kCeiling) emit settingsChanged();
    });
}

bool GuideModel::explaining() const { return defaults_.boolValue(kExplain).value_or(true); }
void GuideModel::setExplaining(bool on) {
    // An absent key already reads as true, so comparing values alone would never store a first
    // "on". With an empty store setExplaining(true) writes; repeating it writes nothing.
    if (on != explaining() || !defaults_.contains(kExplain)) defaults_.setValue(kExplain, on);
}

bool GuideModel::alerts() const { return defaults_.boolValue(kAlerts).value_or(true); }
void GuideModel::setAlerts(bool on) {
    if (on != alerts() || !defaults_.contains(kAlerts)) defaults_.setValue(kAlerts, on);
}

int GuideModel::ceiling() const {
    const auto v = defaults_.integerValue(kCeiling);
    // The range is tested before the narrowing cast. An absent value or one beyond int becomes 1,
    // while a stored 3 is returned although setCeiling would refuse it.
    return v && *v >= INT_MIN && *v <= INT_MAX ? int(*v) : 1;
}
void GuideModel::setCeiling(int rank) {
    if (rank < 0 || rank > 2) return; // the guide offers the three ranks below protected
    defaults_.setValue(kCeiling, rank);
}

QString GuideModel::ceilingText(int rank) {
    switch (rank) {
    case 0: return QStringLiteral("Derived data. The app makes it again automatically and nothing is lost.");
    case 2: return QStringLiteral("Holds real state. Deleting it can sign you out, lose offline data, or break the app.");
    case 3:
        return QStringLiteral("Your own files — documents, photos, bookmarks, logins. Kestrova refuses to delete these.");
    // Rank 1, and also a number outside 0 to 3, such as a stored 7.
    default:
        return QStringLiteral("Comes back on its own, but by re-downloading or recompiling — expect a slow next run.");
    }
}

QString GuideModel::footnote(int usesCount) {
    if (usesCount == 0)
        return QStringLiteral("Nothing selected, so Kestrova grades every cache on what it is rather than on what it "
                              "costs you.");
    return QStringLiteral("%1 selected. Changes apply on the next scan.").arg(usesCount);
}

} // namespace kestrova::onboarding
