#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QColor>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class QDBusServiceWatcher;

namespace kestrova::ui {

// What the desktop's settings portal says about motion and colour scheme.
struct DesktopPreferences {
    std::optional<quint32> reducedMotion;        // org.freedesktop.appearance reduced-motion: 1 = reduce
    std::optional<bool> gnomeAnimations;         // org.gnome.desktop.interface enable-animations
    std::optional<double> kdeAnimationFactor;    // org.kde.kdeglobals.KDE AnimationDurationFactor
    std::optional<quint32> colorScheme;          // org.freedesktop.appearance color-scheme: 1 dark, 2 light
    std::optional<QColor> accentColor;           // org.freedesktop.appearance accent-color: (r, g, b) in 0…1
    std::optional<quint32> contrast;             // org.freedesktop.appearance contrast: 1 = high
};

// Reduce Motion is on when any desktop source asks for it; no portal or no key means off.
bool systemReducesMotion(const DesktopPreferences& prefs);
// The desktop's stated scheme: true dark, false light, absent when it states no preference.
std::optional<bool> desktopPrefersDark(const DesktopPreferences& prefs);

// The portal's accent-color, a structure of three doubles; a channel outside 0…1 means "no preference".
std::optional<QColor> portalAccentColor(const QVariant& value);

// Strips the variant-in-a-variant wrapping that portal versions before 1.17 put around Read's reply.
QVariant unwrapPortalValue(QVariant value);

// Reads org.freedesktop.portal.Settings on the session bus and follows SettingChanged. Reads are
// asynchronous, so the first values arrive shortly after construction; a portal that starts later is
// read when its name appears.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    explicit DesktopSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    static DesktopSettings& instance();

    const DesktopPreferences& preferences() const { return prefs_; }
    bool reduceMotion() const { return systemReducesMotion(prefs_); }
    bool highContrast() const { return prefs_.contrast == 1u; }
    // Developer tools (the screenshot tool) state the colour scheme themselves (1 dark, 2 light): it is
    // reported from now on, whatever the portal says.
    void pinColorScheme(quint32 scheme);

signals:
    void preferencesChanged();

private slots:
    void onSettingChanged(const QDBusMessage& message); // (namespace, key, value)

private:
    void readAll();
    void read(const QString& ns, const QString& key);
    void store(const QString& ns, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    DesktopPreferences prefs_;
    std::optional<quint32> pinnedScheme_;
};

} // namespace kestrova::ui
