#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::app {

// The register of every user setting: key, stored type and default. No default is registered with the
// store; each reader takes its default from here, so an absent key behaves exactly like its default.
struct UserSetting {
    enum class Type { flag, number, wholeNumber, text, date, json };

    QString key;
    Type type;
    QVariant defaultValue;  // invalid: absent by default
};

const QList<UserSetting>& userSettings();
std::optional<UserSetting> userSetting(const QString& key);

// The readers of this folder, with their fallbacks.
namespace settings {
// "alwaysShowInDock": a stored flag, absent or another type is off.
bool alwaysShowInDock(const core::UserDefaults& defaults);
// "fleetBroadcastEnabled": a stored flag, absent is off.
bool fleetBroadcastEnabled(const core::UserDefaults& defaults);
} // namespace settings

} // namespace kestrova::app
