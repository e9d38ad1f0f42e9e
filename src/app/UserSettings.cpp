/*
 * Holds the one table of user settings and finds a row in it by key with a linear scan.
 * DashboardModel turns to that search when a refresh interval is not in the store. The two flag
 * readers at the end go straight to the store and carry their own fallback, so each repeats the
 * default of its row in the table, and the two places must change together.
 */
#include "app/UserSettings.h"

#include "core/UserDefaults.h"

namespace kestrova::app {

// The returned reference points at a function static, so it stays good for as long as the program
// runs normally, and no caller needs a copy. Keys must be unique: userSetting() stops at the first
// row that matches.
const QList<UserSetting>& userSettings() {
    using T = UserSetting::Type;
    // The default's C++ type follows the row's type: qint64(5) makes the variant hold an integer,
    // while 5.0 makes it hold a double. QVariant() marks a setting that is absent by default. The
    // refresh interval keys are spelled out again in DashboardModel::intervalKeys(), and a key
    // renamed only here would fall back to 0 there.
    static const QList<UserSetting> all{
        // Edited in the settings section.
        {QStringLiteral("temperatureUnit"), T::text, QStringLiteral("C")},
        {QStringLiteral("alwaysShowInDock"), T::flag, false},
        {QStringLiteral("floatingAlwaysOnTop"), T::flag, true},
        {QStringLiteral("floatingGroundOpacity"), T::number, 0.88},
        {QStringLiteral("cpuRefreshInterval"), T::number, 3.0},
        {QStringLiteral("networkRefreshInterval"), T::number, 5.0},
        {QStringLiteral("packetRefreshInterval"), T::number, 2.0},
        {QStringLiteral("diskRefreshInterval"), T::number, 60.0},
        {QStringLiteral("sensorRefreshInterval"), T::number, 5.0},
        {QStringLiteral("streamRefreshInterval"), T::number, 2.0},
        {QStringLiteral("driveRefreshInterval"), T::number, 2.0},
        {QStringLiteral("tokenRefreshInterval"), T::number, 15.0},
        {QStringLiteral("uiDensity"), T::text, QStringLiteral("comfortable")},
        {QStringLiteral("reduceAppMotion"), T::flag, false},
        {QStringLiteral("explainInPlainLanguage"), T::flag, true},
        {QStringLiteral("milestoneSound"), T::flag, true},
        {QStringLiteral("alertsEnabled"), T::flag, true},
        {QStringLiteral("alertNotificationsEnabled"), T::flag, true},
        {QStringLiteral("alertWarnPercent"), T::number, 80.0},
        {QStringLiteral("alertCritPercent"), T::number, 92.0},
        // Owned by other views and services.
        {QStringLiteral("aiDailyBudget"), T::number, 0.0},
        {QStringLiteral("aiMonthlyBudget"), T::number, 0.0},
        {QStringLiteral("aiBudgetWarnPercent"), T::number, 80.0},
        {QStringLiteral("aiTranscriptSources"), T::json, QVariant()},
        {QStringLiteral("aiProviderAccounts"), T::json, QVariant()},
        {QStringLiteral("aiModelRates"), T::json, QVariant()},
        {QStringLiteral("floatingShowProcesses"), T::flag, true},
        {QStringLiteral("floatingPage"), T::text, QStringLiteral("monitor")},
        {QStringLiteral("floatingBenchmarkScope"), T::text, QStringLiteral("everything")},
        {QStringLiteral("floatingBenchmarkFuseEnabled"), T::flag, true},
        {QStringLiteral("floatingBenchmarkFuseSeconds"), T::wholeNumber, qint64(5)},
        {QStringLiteral("cacheRiskCeiling"), T::wholeNumber, qint64(1)},
        {QStringLiteral("startupScope"), T::text, QStringLiteral("yours")},
        {QStringLiteral("chartWindow"), T::text, QStringLiteral("live")},
        {QStringLiteral("showActivityGraphics"), T::flag, true},
        {QStringLiteral("networkConnectionFilter"), T::text, QStringLiteral("active")},
        {QStringLiteral("networkHideIdleProcesses"), T::flag, true},
        {QStringLiteral("networkShowIdleInterfaces"), T::flag, false},
        {QStringLiteral("fleetBroadcastEnabled"), T::flag, false},
        {QStringLiteral("fleetPort"), T::wholeNumber, qint64(51842)},
        {QStringLiteral("fleetToken"), T::text, QVariant()},
        // Not the token: whether the keyring holds one, so launch asks the keyring only then.
        {QStringLiteral("fleetPairingTokenStored"), T::flag, false},
        {QStringLiteral("legalAcceptedVersion"), T::text, QVariant()},
        {QStringLiteral("legalAcceptedDate"), T::date, QVariant()},
        {QStringLiteral("userBrief"), T::json, QVariant()},
    };
    return all;
}

// Keys match exactly, case included. An unknown key gives nullopt, while a known setting without a
// default gives a row whose defaultValue is invalid, so callers have to tell the two apart.
std::optional<UserSetting> userSetting(const QString& key) {
    for (const UserSetting& s : userSettings()) {
        if (s.key == key) return s;
    }
    return std::nullopt;
}

namespace settings {

bool alwaysShowInDock(const core::UserDefaults& defaults) {
    // The false here matches the table's row for this key.
    return defaults.boolValue(QStringLiteral("alwaysShowInDock")).value_or(false);
}

bool fleetBroadcastEnabled(const core::UserDefaults& defaults) {
    return defaults.boolValue(QStringLiteral("fleetBroadcastEnabled")).value_or(false);
}

} // namespace settings

} // namespace kestrova::app
