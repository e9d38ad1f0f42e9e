#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>
#include <QPointer>
#include <QVariantList>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}
namespace kestrova::alerts {
class AlertCenter;
}

namespace kestrova::app {

// The settings section's arithmetic and texts, and the writes its controls make. Every control writes
// straight into the store; `revision` moves on every change so bindings read again.
class PreferencesLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings section is given its model")
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QVariantList intervalRows READ intervalRows CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString copyrightText READ copyrightText CONSTANT)
    Q_PROPERTY(QString notificationStatus READ notificationStatus NOTIFY notificationStatusChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY revisionChanged)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY revisionChanged)
public:
    struct IntervalRow {
        const char* label;
        const char* key;
        double step, lowest, highest;
    };
    static const QList<IntervalRow>& intervalTable();

    static double increment(double value, double step, double highest);
    static double decrement(double value, double step, double lowest);
    static QString secondsText(double value);             // "%.0f" then "s"
    // The slider's reading of "floatingGroundOpacity": non-finite 0.88, else clamped to 0.35 … 1.
    static double readOpacity(const QVariant& stored);
    static double clampOpacity(double value);
    static QString opacityPercentText(double fraction);
    // Levels kept 3 points apart: the critical level after the warning level moved to w, and back.
    static double criticalAfterWarning(double warning, double critical);
    static double warningAfterCritical(double critical, double warning);
    static QString levelText(double level);
    static QString versionTextFor(const std::optional<QString>& shortVersion, const std::optional<QString>& build);

    // The notification status is the alert centre's; without one (tests) there is none.
    PreferencesLogic(core::UserDefaults& defaults, alerts::AlertCenter* alerts, QObject* parent = nullptr);
    ~PreferencesLogic() override;

    int revision() const { return revision_; }
    QVariantList intervalRows() const;
    QString versionText() const;
    // The build's copyright line; empty when the build names none.
    QString copyrightText() const;
    QString notificationStatus() const;
    double opacity() const;
    QString opacityText() const;

    Q_INVOKABLE QString secondsLabel(double value) const { return secondsText(value); }
    Q_INVOKABLE QString levelLabel(double value) const { return levelText(value); }

    // The stored value when it has the key's type, else the key's default.
    Q_INVOKABLE QVariant value(const QString& key) const;
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void stepInterval(const QString& key, bool up);
    Q_INVOKABLE void setOpacity(double value);
    Q_INVOKABLE void setWarningLevel(double value);
    Q_INVOKABLE void setCriticalLevel(double value);
    // "Also send system notifications": asks when switched on, asks nothing when switched off.
    Q_INVOKABLE void setNotificationsEnabled(bool on);
    Q_INVOKABLE void toggleFloatingMonitor();
    Q_INVOKABLE void applyFloatingLevel();
    Q_INVOKABLE void quit();
    // The bundled licence texts, ordered by name: {name, text}.
    Q_INVOKABLE QVariantList licenses() const;

signals:
    void revisionChanged();
    void notificationStatusChanged();

private:
    core::UserDefaults& defaults_;
    QPointer<alerts::AlertCenter> alerts_;
    int revision_ = 0;
};

} // namespace kestrova::app
