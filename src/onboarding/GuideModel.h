#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::onboarding {

// The guide's three settings, bound by key so every other view that binds them sees each change, and
// the texts that follow them and the brief.
class GuideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool explaining READ explaining WRITE setExplaining NOTIFY settingsChanged)
    Q_PROPERTY(bool alerts READ alerts WRITE setAlerts NOTIFY settingsChanged)
    // The stored "cacheRiskCeiling" as it stands (also 3 or a hand-written value).
    Q_PROPERTY(int ceiling READ ceiling WRITE setCeiling NOTIFY settingsChanged)
    Q_PROPERTY(QString ceilingExplanation READ ceilingExplanation NOTIFY settingsChanged)
public:
    // The program's store by default; a test hands in its own.
    explicit GuideModel(QObject* parent = nullptr);
    GuideModel(core::UserDefaults& defaults, QObject* parent = nullptr);

    bool explaining() const;
    void setExplaining(bool on);
    bool alerts() const;
    void setAlerts(bool on);
    int ceiling() const;
    void setCeiling(int rank);
    QString ceilingExplanation() const { return ceilingText(ceiling()); }

    static QString ceilingText(int rank);
    Q_INVOKABLE static QString footnote(int usesCount);

signals:
    void settingsChanged();

private:
    core::UserDefaults& defaults_;
};

} // namespace kestrova::onboarding
