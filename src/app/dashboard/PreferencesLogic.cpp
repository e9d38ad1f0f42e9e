/*
 * Stands between the settings controls and the defaults store. Reads go through value(), which
 * checks the stored type and falls back to the setting's default, and writes go straight to the
 * store with no copy kept here. The store's change signal then raises the revision, which tells
 * QML bindings to read again, so the setters emit nothing themselves. The static functions do the
 * arithmetic and texts without touching the store, so they can be used without an instance.
 * Actions on windows or the whole program leave through the hooks of the shared WindowBridge.
 */
#include "app/dashboard/PreferencesLogic.h"

#include "alerts/AlertCenter.h"
#include "app/ThirdPartyLicense.h"
#include "app/UserSettings.h"
#include "app/WindowBridge.h"
#include "core/BuildNumber.h"
#include "core/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace kestrova::app {

// Each row gives label, store key, step, lowest and highest, in the order of IntervalRow's fields.
// intervalRows() shows these rows and stepInterval() looks keys up in them, so a new row here is
// both listed and steppable. The list is built on the first call and lives until exit, so the
// returned reference stays valid.
const QList<PreferencesLogic::IntervalRow>& PreferencesLogic::intervalTable() {
    static const QList<IntervalRow> rows = {
        {"CPU & Memory", "cpuRefreshInterval", 1, 1, 10},
        {"Network (per-process)", "networkRefreshInterval", 1, 1, 30},
        {"Packet counters", "packetRefreshInterval", 1, 1, 30},
        {"Disk by App", "diskRefreshInterval", 30, 30, 300},
        {"Sensors", "sensorRefreshInterval", 1, 1, 30},
        {"Audio & Displays", "streamRefreshInterval", 1, 1, 30},
        {"Drive speed", "driveRefreshInterval", 1, 1, 30},
        {"AI token ledger", "tokenRefreshInterval", 5, 5, 120},
    };
    return rows;
}

// The sum is cut at the top: with step 30 and highest 300, 270 gives 300 and 290 also gives 300
// rather than 320.
double PreferencesLogic::increment(double value, double step, double highest) {
    return std::min(highest, value + step);
}

// A step that would reach or pass the bottom lands exactly on it: with step 30 and lowest 30, 90
// gives 60, while 45 gives 30 instead of 15.
double PreferencesLogic::decrement(double value, double step, double lowest) {
    return value - step <= lowest ? lowest : value - step;
}

// The format rounds to whole seconds, so 29.7 reads "30s"; the stored value keeps its fraction.
QString PreferencesLogic::secondsText(double value) {
    return QString::asprintf("%.0f", value) + QLatin1Char('s');
}

double PreferencesLogic::clampOpacity(double value) {
    // This test has to come before the clamp, because NaN fails both of std::clamp's comparisons
    // and would pass through unchanged. Infinity also becomes 0.88 here rather than 1.0.
    if (!std::isfinite(value)) return 0.88;
    return std::clamp(value, 0.35, 1.0);
}

double PreferencesLogic::readOpacity(const QVariant& stored) {
    // Only a stored number counts; text, flags and absence read as the default.
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return clampOpacity(stored.toDouble());
    // NaN makes clampOpacity() return its own default, so the fallback number isn't repeated here.
    default: return clampOpacity(qQNaN());
    }
}

QString PreferencesLogic::opacityPercentText(double fraction) {
    if (!std::isfinite(fraction)) return QStringLiteral("88%");
    if (fraction <= 0.35) return QStringLiteral("35%");
    return QString::number(std::lround(std::min(1.0, fraction) * 100.0)) + QLatin1Char('%');
}

// Pushes the critical level up only when it's less than 3 points above the warning: warning 80
// with critical 81 gives 83, while critical 90 comes back unchanged. The result of a push is
// capped at 98, so warning 96 with critical 97 gives 98, not 99.
double PreferencesLogic::criticalAfterWarning(double warning, double critical) {
    return critical < warning + 3 ? std::min(98.0, warning + 3) : critical;
}

// The mirror case pulls the warning level down: critical 80 with warning 79 gives 77. The floor of
// 50 applies to a pulled value, so critical 52 with warning 51 gives 50, not 49.
double PreferencesLogic::warningAfterCritical(double critical, double warning) {
    return warning > critical - 3 ? std::max(50.0, critical - 3) : warning;
}

QString PreferencesLogic::levelText(double level) {
    // Converting NaN or infinity to an integer is undefined in C++, so those show a dash in place
    // of the number.
    if (!std::isfinite(level)) return QStringLiteral("\u2013%");
    // The cast drops the fraction instead of rounding, so 89.9 reads "89%".
    return QString::asprintf("%lld", static_cast<long long>(level)) + QLatin1Char('%');
}

// Absent and empty parts are treated alike, each with its own default: "2.4.1" and "310" give
// "2.4.1 (310)", "2.4.1" alone gives "2.4.1 (1)", and nothing at all gives "1.0.0 (1)".
QString PreferencesLogic::versionTextFor(const std::optional<QString>& shortVersion,
                                         const std::optional<QString>& build) {
    const QString version = shortVersion && !shortVersion->isEmpty() ? *shortVersion : QStringLiteral("1.0.0");
    const QString number = build && !build->isEmpty() ? *build : QStringLiteral("1");
    return version + QStringLiteral(" (") + number + QLatin1Char(')');
}

// The store is held by reference and must outlive this object. The alert centre may be null, and
// is tracked by a QPointer so that its later destruction reads as null too.
PreferencesLogic::PreferencesLogic(core::UserDefaults& defaults, alerts::AlertCenter* alerts, QObject* parent)
    : QObject(parent), defaults_(defaults), alerts_(alerts) {
    // A change to any key counts, including writes made elsewhere in the program. The counter
    // moves before the signal, so a binding that runs during the emit already sees the new
    // revision. Passing `this` as context ends the connection when this object is destroyed.
    connect(&defaults_, &core::UserDefaults::changed, this, [this] {
        ++revision_;
        emit revisionChanged();
    });
    // Signal is joined to signal, so the centre's news reaches QML without a slot in between.
    if (alerts_)
        connect(alerts_, &alerts::AlertCenter::notificationStatusChanged, this,
                &PreferencesLogic::notificationStatusChanged);
}

QString PreferencesLogic::notificationStatus() const { return alerts_ ? alerts_->notificationStatus() : QString(); }

PreferencesLogic::~PreferencesLogic() = default;

// IntervalRow is a plain struct that QML can't read by field, so each row becomes a map. The map's
// key names are what the view looks up; renaming one breaks the view without a compile error.
QVariantList PreferencesLogic::intervalRows() const {
    QVariantList rows;
    for (const IntervalRow& row : intervalTable()) {
        rows.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf8(row.label)},
                                {QStringLiteral("key"), QString::fromUtf8(row.key)},
                                {QStringLiteral("step"), row.step},
                                {QStringLiteral("lowest"), row.lowest},
                                {QStringLiteral("highest"), row.highest}});
    }
    return rows;
}

#ifndef KESTROVA_COPYRIGHT
// QStringLiteral accepts only a string literal, so the macro needs a definition even when the
// build supplies none, and a build that does supply one must pass it with its quotes.
#define KESTROVA_COPYRIGHT ""
#endif

// The property is declared CONSTANT, so nothing tells QML to read it again; the application
// version has to be set before the view first asks.
QString PreferencesLogic::versionText() const {
    const QString version = QCoreApplication::applicationVersion();
    return versionTextFor(version.isEmpty() ? std::nullopt : std::optional<QString>(version),
                          core::buildNumber());
}

QString PreferencesLogic::copyrightText() const { return QStringLiteral(KESTROVA_COPYRIGHT); }

// The setting's declared type picks the getter. A getter that yields nothing breaks out of the
// switch to the default, so a missing entry and one of the wrong type end the same way.
QVariant PreferencesLogic::value(const QString& key) const {
    const auto setting = userSetting(key);
    const QVariant fallback = setting ? setting->defaultValue : QVariant();
    // A key with no declared setting has neither type nor default, so the stored value is handed
    // back as it is.
    if (!setting) return defaults_.value(key);
    switch (setting->type) {
    case UserSetting::Type::flag:
        if (auto v = defaults_.boolValue(key)) return *v;
        break;
    case UserSetting::Type::number:
        if (auto v = defaults_.doubleValue(key)) return *v;
        break;
    case UserSetting::Type::wholeNumber:
        // Naming qint64 fixes the variant's type as LongLong, one of the number types
        // readOpacity() accepts.
        if (auto v = defaults_.integerValue(key)) return QVariant::fromValue<qint64>(*v);
        break;
    case UserSetting::Type::text:
        if (auto v = defaults_.stringValue(key)) return *v;
        break;
    case UserSetting::Type::date:
        if (auto v = defaults_.dateValue(key)) return *v;
        break;
    case UserSetting::Type::json:
        if (auto v = defaults_.jsonText(key)) return *v;
        break;
    }
    return fallback;
}

// Nothing is checked or clamped on this path; keys with limits have their own setters or go
// through stepInterval().
void PreferencesLogic::setValue(const QString& key, const QVariant& value) { defaults_.setValue(key, value); }

// The starting point comes from value(), so a key that was never stored steps from its default.
// For "diskRefreshInterval", 30 goes up to 60 and back down to 30. A key outside the table changes
// nothing.
void PreferencesLogic::stepInterval(const QString& key, bool up) {
    for (const IntervalRow& row : intervalTable()) {
        if (key != QLatin1String(row.key)) continue;
        const double now = value(key).toDouble();
        defaults_.setValue(key, up ? increment(now, row.step, row.highest) : decrement(now, row.step, row.lowest));
        return;
    }
}

double PreferencesLogic::opacity() const { return readOpacity(value(QStringLiteral("floatingGroundOpacity"))); }

QString PreferencesLogic::opacityText() const {
    // The text follows the stored value, not the clamped reading.
    const QVariant stored = value(QStringLiteral("floatingGroundOpacity"));
    // A value that can't be converted leaves this false, and the NaN passed on then gives the
    // default text.
    bool ok = false;
    const double v = stored.toDouble(&ok);
    return opacityPercentText(ok ? v : qQNaN());
}

// The store is written first because the hook is passed no value here; whatever it applies must
// already be in place.
void PreferencesLogic::setOpacity(double v) {
    defaults_.setValue(QStringLiteral("floatingGroundOpacity"), clampOpacity(v));
    WindowBridge::call(WindowBridge::shared().applyFloatingGround);
}

// The level being moved wins, and the other one gives way. With critical at 90, moving the warning
// to 90 stores 90 and then lifts critical to 93.
void PreferencesLogic::setWarningLevel(double w) {
    const QString critKey = QStringLiteral("alertCritPercent");
    defaults_.setValue(QStringLiteral("alertWarnPercent"), w);
    const double critical = value(critKey).toDouble();
    const double next = criticalAfterWarning(w, critical);
    // criticalAfterWarning() returns its input untouched when the gap is wide enough, so the exact
    // comparison is reliable and avoids a needless second write.
    if (next != critical) defaults_.setValue(critKey, next);
}

// Works like setWarningLevel() in the other direction: with the warning at 75, moving critical to
// 70 lowers the warning to 67.
void PreferencesLogic::setCriticalLevel(double c) {
    const QString warnKey = QStringLiteral("alertWarnPercent");
    defaults_.setValue(QStringLiteral("alertCritPercent"), c);
    const double warning = value(warnKey).toDouble();
    const double next = warningAfterCritical(c, warning);
    if (next != warning) defaults_.setValue(warnKey, next);
}

// The choice is stored whether or not there's an alert centre, and before authorization is asked
// for, so it doesn't wait on the answer.
void PreferencesLogic::setNotificationsEnabled(bool on) {
    defaults_.setValue(QStringLiteral("alertNotificationsEnabled"), on);
    if (on && alerts_) alerts_->requestAuthorization();
}

void PreferencesLogic::toggleFloatingMonitor() { WindowBridge::call(WindowBridge::shared().toggleFloating); }
void PreferencesLogic::applyFloatingLevel() { WindowBridge::call(WindowBridge::shared().applyFloatingLevel); }
// The texts are requested anew at each call and not kept here, so a view should hold on to the
// result rather than call this from a binding that runs often.
QVariantList PreferencesLogic::licenses() const {
    QVariantList list;
    for (const ThirdPartyLicense& license : ThirdPartyLicense::loadAll(ThirdPartyLicense::bundledFiles()))
        list.append(QVariantMap{{QStringLiteral("name"), license.name}, {QStringLiteral("text"), license.text}});
    return list;
}

void PreferencesLogic::quit() { WindowBridge::call(WindowBridge::shared().quit); }

} // namespace kestrova::app
