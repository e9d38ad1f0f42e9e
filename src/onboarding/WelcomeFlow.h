#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::onboarding {

class OnboardingService;

// The welcome's chips and its three actions. The chips start from the stored answers (empty on a first
// run), so that showing the welcome again from the guide starts from what the user said last time and
// "Continue" keeps those answers unless they are changed.
class WelcomeFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::onboarding::OnboardingService* onboarding READ onboarding WRITE setOnboarding NOTIFY
                   onboardingChanged)
    Q_PROPERTY(QStringList uses READ uses NOTIFY usesChanged)
    Q_PROPERTY(QStringList worries READ worries NOTIFY worriesChanged)
public:
    using QObject::QObject;

    OnboardingService* onboarding() const { return onboarding_; }
    void setOnboarding(OnboardingService* service);
    QStringList uses() const { return uses_; }
    QStringList worries() const { return worries_; }

    Q_INVOKABLE void toggleUse(const QString& raw);
    Q_INVOKABLE void toggleWorry(const QString& raw);
    // Stores the chips' answers and completes the questions; the section stays as it is.
    Q_INVOKABLE void continueSetup();
    // Stores nothing of the chips: both flags set, the section from the stored worries.
    Q_INVOKABLE void skipSetup();
    // The guided first clean's end: the start section, then the welcome is over.
    Q_INVOKABLE void finishGuidedPass();

signals:
    void onboardingChanged();
    void usesChanged();
    void worriesChanged();

private:
    QPointer<OnboardingService> onboarding_;
    QStringList uses_;
    QStringList worries_;
};

} // namespace kestrova::onboarding
