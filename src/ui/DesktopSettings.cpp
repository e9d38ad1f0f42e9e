/*
 * Keeps a copy of the desktop's motion, colour, contrast and accent preferences, read over D-Bus
 * from the settings portal. Start-up and each new owner of the portal's name send a set of
 * asynchronous reads; later changes arrive as signals. Both paths unwrap the value and end in
 * store, which updates the copy and emits preferencesChanged if something differs. A pinned colour
 * scheme overrides what the portal reports.
 */
#include "ui/DesktopSettings.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace kestrova::ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kKde = QStringLiteral("org.kde.kdeglobals.KDE");

} // namespace

// One source asking for less motion is enough. An absent value counts as no request, so a desktop
// that answers none of the three keeps its animations.
bool systemReducesMotion(const DesktopPreferences& p) {
    if (p.reducedMotion && *p.reducedMotion == 1) return true;
    if (p.gnomeAnimations && !*p.gnomeAnimations) return true;
    if (p.kdeAnimationFactor && *p.kdeAnimationFactor <= 0) return true;
    return false;
}

std::optional<bool> desktopPrefersDark(const DesktopPreferences& p) {
    // 1 means dark and 2 light; 0 and unknown numbers express no preference, so the caller
    // decides.
    if (!p.colorScheme || *p.colorScheme == 0 || *p.colorScheme > 2) return std::nullopt;
    return *p.colorScheme == 1;
}

QVariant unwrapPortalValue(QVariant value) {
    // The portal's Read reply can hold a variant inside another variant, so the layers are
    // stripped until a plain value is left.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

DesktopSettings::DesktopSettings(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(bus) {
    // Without a bus each preference stays absent, and pinColorScheme still works.
    if (!bus_.isConnected()) return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the service left the bus. A non-empty one has just
                // started or taken over, and its values may differ, so all are read again.
                if (owner.isEmpty()) {
                    prefs_ = {}; // the portal went away: nothing asks for reduced motion any more
                    prefs_.colorScheme = pinnedScheme_;
                    emit preferencesChanged();
                } else {
                    readAll();
                }
            });
    readAll();
}

DesktopSettings& DesktopSettings::instance() {
    // Never deleted, so it stays usable for code that runs during shutdown.
    static DesktopSettings* settings = new DesktopSettings; // one reader for the process
    return *settings;
}

void DesktopSettings::pinColorScheme(quint32 scheme) {
    // Stored before the early return, so the pin holds against later portal values even when the
    // scheme already matches.
    pinnedScheme_ = scheme;
    if (prefs_.colorScheme == scheme) return;
    prefs_.colorScheme = scheme;
    emit preferencesChanged();
}

// The replies come separately, so listeners may see several preferencesChanged signals, each with
// part of the values.
void DesktopSettings::readAll() {
    read(kAppearance, QStringLiteral("reduced-motion"));
    read(kAppearance, QStringLiteral("color-scheme"));
    read(kAppearance, QStringLiteral("accent-color"));
    read(kAppearance, QStringLiteral("contrast"));
    read(kGnome, QStringLiteral("enable-animations"));
    read(kKde, QStringLiteral("AnimationDurationFactor"));
}

void DesktopSettings::read(const QString& ns, const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << ns << key;
    // Asynchronous with a limit of 2000 milliseconds, so a slow portal does not hold up the
    // caller.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, ns, key](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so it can't be deleted at once.
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // A missing portal or an unknown key is an error reply: the key simply stays absent.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        store(ns, key, unwrapPortalValue(reply.arguments().constFirst()));
    });
}

std::optional<QColor> portalAccentColor(const QVariant& value) {
    // A D-Bus structure arrives undecoded as a QDBusArgument; other types can't be a colour.
    if (value.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType) return std::nullopt;
    double rgb[3] = {-1, -1, -1};
    argument.beginStructure();
    for (double& channel : rgb) {
        if (argument.atEnd()) return std::nullopt;
        const QVariant v = argument.asVariant();
        // Exact doubles only, so integers or text are refused rather than converted.
        if (v.metaType() != QMetaType::fromType<double>()) return std::nullopt;
        channel = v.toDouble();
    }
    argument.endStructure();
    // Written as a negation so that NaN is refused along with values outside 0 to 1.
    for (double channel : rgb)
        if (!(channel >= 0 && channel <= 1)) return std::nullopt;
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

void DesktopSettings::onSettingChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // The signal carries the namespace, the key and the new value.
    if (args.size() != 3) return;
    store(args[0].toString(), args[1].toString(), unwrapPortalValue(args[2]));
}

void DesktopSettings::store(const QString& ns, const QString& key, const QVariant& value) {
    // Changes go into a copy, so the old values remain for the comparison at the end.
    DesktopPreferences next = prefs_;
    bool ok = false;
    if (ns == kAppearance && key == QLatin1String("reduced-motion")) {
        const uint v = value.toUInt(&ok);
        // A value that doesn't convert clears the preference instead of leaving the old one
        // standing.
        next.reducedMotion = ok ? std::optional<quint32>(v) : std::nullopt;
    } else if (ns == kAppearance && key == QLatin1String("color-scheme")) {
        if (pinnedScheme_) return;
        const uint v = value.toUInt(&ok);
        next.colorScheme = ok ? std::optional<quint32>(v) : std::nullopt;
    } else if (ns == kAppearance && key == QLatin1String("contrast")) {
        const uint v = value.toUInt(&ok);
        next.contrast = ok ? std::optional<quint32>(v) : std::nullopt;
    } else if (ns == kAppearance && key == QLatin1String("accent-color")) {
        next.accentColor = portalAccentColor(value);
    } else if (ns == kGnome && key == QLatin1String("enable-animations")) {
        // The type must be bool, because toBool would also turn numbers and most text into an
        // answer.
        next.gnomeAnimations = value.metaType() == QMetaType::fromType<bool>()
                                   ? std::optional<bool>(value.toBool()) : std::nullopt;
    } else if (ns == kKde && key == QLatin1String("AnimationDurationFactor")) {
        const double v = value.toDouble(&ok);
        next.kdeAnimationFactor = ok ? std::optional<double>(v) : std::nullopt;
    } else {
        // SettingChanged reports every setting of the portal, so the keys not handled above end
        // here.
        return;
    }
    // A new preference needs its own comparison here, or its changes are stored without a signal.
    const bool changed = next.reducedMotion != prefs_.reducedMotion || next.colorScheme != prefs_.colorScheme ||
                         next.gnomeAnimations != prefs_.gnomeAnimations ||
                         next.kdeAnimationFactor != prefs_.kdeAnimationFactor || next.accentColor != prefs_.accentColor ||
                         next.contrast != prefs_.contrast;
    prefs_ = next;
    if (changed) emit preferencesChanged();
}

} // namespace kestrova::ui
