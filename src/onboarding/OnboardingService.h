#pragma once

#include "onboarding/UserBrief.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::onboarding {

// The one brief of the process, kept in the setting "userBrief" (UTF-8 JSON bytes) and published for
// the views. Every change goes through a named operation that builds the new brief and publishes and
// stores it only when it differs from the current one.
class OnboardingService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one onboarding service is made by the services.")
    Q_PROPERTY(QStringList uses READ usesRaw NOTIFY briefChanged)
    Q_PROPERTY(QStringList worries READ worriesRaw NOTIFY briefChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY briefChanged)
    Q_PROPERTY(bool didGuidedPass READ didGuidedPass NOTIFY briefChanged)
    // The chips' texts: {raw, title, detail, symbol} per use, in declaration order.
    Q_PROPERTY(QVariantList useRows READ useRows CONSTANT)
    // {raw, title, section, sectionTitle, symbol, tint, explanation} per worry, in declaration order.
    Q_PROPERTY(QVariantList worryRows READ worryRows CONSTANT)
public:
    static inline const QString briefKey = QStringLiteral("userBrief");

    explicit OnboardingService(core::UserDefaults& defaults, QObject* parent = nullptr);

    const UserBrief& brief() const { return brief_; }

    // A returning user (has used the program before, nothing stored under "userBrief") skips the welcome.
    void adoptReturningUser(bool usedBefore);
    // Replaces the uses, then tells onUsesChanged in every case.
    void setUses(const QSet<core::MacUse>& uses);
    void setWorries(const QSet<MacWorry>& worries);
    void complete();
    void skip();
    void markGuidedPassDone();
    void restart();

    // The same with raw values, for the views; unknown ones are dropped.
    Q_INVOKABLE void setUses(const QStringList& raw);
    Q_INVOKABLE void setWorries(const QStringList& raw);
    Q_INVOKABLE void completeSetup() { complete(); }
    Q_INVOKABLE void skipSetup() { skip(); }
    Q_INVOKABLE void markGuidedPassFinished() { markGuidedPassDone(); }
    Q_INVOKABLE void restartWelcome() { restart(); }
    // The section the dashboard opens on for the stored worries.
    Q_INVOKABLE QString startSection() const { return worry::startSection(brief_.worries); }
    // Selects a section of the dashboard (through the shell's hook; nothing without one).
    Q_INVOKABLE void openSection(const QString& section);

    QStringList usesRaw() const;
    QStringList worriesRaw() const;
    bool isComplete() const { return brief_.isComplete; }
    bool didGuidedPass() const { return brief_.didGuidedPass; }
    QVariantList useRows() const;
    QVariantList worryRows() const;

    std::function<void()> onUsesChanged;
    // Set by the shell: selecting a section, and a section's {title, symbol, tint, explanation}.
    std::function<void(const QString&)> selectSection;
    std::function<QVariantMap(const QString&)> describeSection;

signals:
    void briefChanged();

private:
    void change(const std::function<void(UserBrief&)>& edit);
    void save();

    core::UserDefaults& defaults_;
    UserBrief brief_;
};

} // namespace kestrova::onboarding
