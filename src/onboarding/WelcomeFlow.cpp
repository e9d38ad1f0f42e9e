/*
 * Keeps a working copy of the answers as raw strings while the user toggles chips, and hands it to
 * the service on continue. The copy is taken when a service is set; later changes in the service
 * do not flow back into it.
 */
#include "onboarding/WelcomeFlow.h"

#include "onboarding/OnboardingService.h"

namespace kestrova::onboarding {

namespace {
void toggle(QStringList& list, const QString& raw) {
    // removeAll() returns how many entries it removed; zero means the chip was off, so it is
    // added.
    if (!list.removeAll(raw)) list.append(raw);
}
} // namespace

void WelcomeFlow::setOnboarding(OnboardingService* service) {
    // Setting the same service again must not reload the lists, or chips toggled since would be
    // lost.
    if (service == onboarding_) return;
    onboarding_ = service;
    uses_ = service ? service->usesRaw() : QStringList();
    worries_ = service ? service->worriesRaw() : QStringList();
    emit onboardingChanged();
    emit usesChanged();
    emit worriesChanged();
}

void WelcomeFlow::toggleUse(const QString& raw) {
    toggle(uses_, raw);
    emit usesChanged();
}

void WelcomeFlow::toggleWorry(const QString& raw) {
    toggle(worries_, raw);
    emit worriesChanged();
}

void WelcomeFlow::continueSetup() {
    if (!onboarding_) return;
    // Uses first, so the cache cleaner holds them before the first clean looks for caches.
    onboarding_->setUses(uses_);
    onboarding_->setWorries(worries_);
    // Last, so that whoever reacts to isComplete finds both answers in the brief.
    onboarding_->complete();
}

void WelcomeFlow::skipSetup() {
    if (!onboarding_) return;
    onboarding_->skip();
    onboarding_->openSection(onboarding_->startSection());
}

void WelcomeFlow::finishGuidedPass() {
    if (!onboarding_) return;
    onboarding_->openSection(onboarding_->startSection());
    onboarding_->markGuidedPassDone();
}

} // namespace kestrova::onboarding
