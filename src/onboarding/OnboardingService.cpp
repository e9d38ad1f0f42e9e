/*
 * Loads the brief from the settings at construction, holds it in memory and sends each later edit
 * through change(), which compares, publishes and saves. The setters for raw strings convert and
 * then call the typed ones. The getters for views walk allCases() instead of the sets, because a
 * QSet has no dependable order. The hooks are plain std::function members and may be empty, so
 * they are tested before each call.
 */
#include "onboarding/OnboardingService.h"

#include "core/LifecycleLog.h"
#include "core/StateFileRead.h"
#include "core/UserDefaults.h"

namespace kestrova::onboarding {
using core::lifecycle;

OnboardingService::OnboardingService(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    // Bytes as this version writes them; text or an object as an earlier one or a hand edit left them.
    std::optional<QByteArray> stored = defaults_.dataValue(briefKey);
    // The text form is asked for only when there are no bytes, and both go through the same
    // decode. With neither, the brief stays at its defaults and nothing is kept aside.
    if (!stored) {
        if (const auto text = defaults_.jsonText(briefKey)) stored = text->toUtf8();
    }
    // An unreadable value leaves the empty brief and stays stored until the next change replaces it; the
    // settings file as it stands is kept aside first.
    if (stored) {
        if (auto decoded = UserBrief::decode(*stored))
            brief_ = std::move(*decoded);
        else
            defaults_.keepAside(briefKey, core::jsonTrouble(*stored));
    }
    qCDebug(lifecycle).noquote() << "OnboardingService constructed";
}

void OnboardingService::change(const std::function<void(UserBrief&)>& edit) {
    // The edit works on a copy so that it can be compared with the current brief. A second
    // complete() in a row therefore emits nothing and writes nothing.
    UserBrief next = brief_;
    edit(next);
    if (next == brief_) return;
    brief_ = next;
    // Listeners run before the write but already see the new brief. If one of them makes another
    // change, that change is saved first, and the outer save() then encodes the current brief_,
    // not its own older copy.
    emit briefChanged();
    save();
}

void OnboardingService::save() { defaults_.setValue(briefKey, brief_.encode()); }

void OnboardingService::adoptReturningUser(bool usedBefore) {
    qCDebug(lifecycle).noquote() << "OnboardingService adoptReturningUser" << usedBefore;
    // Anything stored, readable or not, belongs to a user who has met the welcome already.
    if (!usedBefore || defaults_.contains(briefKey)) return;
    change([](UserBrief& b) { b.isComplete = b.didGuidedPass = true; });
}

void OnboardingService::setUses(const QSet<core::MacUse>& uses) {
    change([&](UserBrief& b) { b.uses = uses; });
    // Called after the change, so a hook that reads brief() finds the new uses.
    if (onUsesChanged) onUsesChanged();
}

void OnboardingService::setWorries(const QSet<MacWorry>& worries) {
    change([&](UserBrief& b) { b.worries = worries; });
}

void OnboardingService::complete() {
    // didGuidedPass is left alone, so finishing the questions does not count as having done the
    // guided clean; skip() sets both.
    change([](UserBrief& b) { b.isComplete = true; });
}

void OnboardingService::skip() {
    change([](UserBrief& b) { b.isComplete = b.didGuidedPass = true; });
}

void OnboardingService::markGuidedPassDone() {
    change([](UserBrief& b) { b.didGuidedPass = true; });
}

void OnboardingService::restart() {
    // Only the flags go back; uses and worries stay, and the welcome can start from them.
    change([](UserBrief& b) { b.isComplete = b.didGuidedPass = false; });
}

void OnboardingService::setUses(const QStringList& raw) {
    QSet<core::MacUse> uses;
    for (const QString& r : raw)
        if (auto u = core::macUseFromString(r)) uses.insert(*u);
    // Repeats collapse in the set. A list with nothing known in it becomes an empty set and clears
    // the stored uses.
    setUses(uses);
}

void OnboardingService::setWorries(const QStringList& raw) {
    QSet<MacWorry> worries;
    for (const QString& r : raw)
        if (auto w = worry::fromRawValue(r)) worries.insert(*w);
    setWorries(worries);
}

void OnboardingService::openSection(const QString& section) {
    if (selectSection) selectSection(section);
}

QStringList OnboardingService::usesRaw() const {
    QStringList out;
    // Uses picked as music, then everyday, come out as everyday, then music.
    for (core::MacUse u : use::allCases())
        if (brief_.uses.contains(u)) out.append(core::toString(u));
    return out;
}

QStringList OnboardingService::worriesRaw() const {
    QStringList out;
    for (MacWorry w : worry::allCases())
        if (brief_.worries.contains(w)) out.append(worry::rawValue(w));
    return out;
}

QVariantList OnboardingService::useRows() const {
    QVariantList rows;
    for (core::MacUse u : use::allCases())
        rows.append(QVariantMap{{"raw", core::toString(u)},
                                {"title", use::title(u)},
                                {"detail", use::detail(u)},
                                {"symbol", use::symbol(u)}});
    return rows;
}

QVariantList OnboardingService::worryRows() const {
    QVariantList rows;
    for (MacWorry w : worry::allCases()) {
        // Without the hook a row still carries its raw value, title and section name.
        QVariantMap row = describeSection ? describeSection(worry::section(w)) : QVariantMap{};
        row["raw"] = worry::rawValue(w);
        row["title"] = worry::title(w);
        row["section"] = worry::section(w);
        rows.append(row);
    }
    return rows;
}

} // namespace kestrova::onboarding
