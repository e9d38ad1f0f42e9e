#include "fleet/FleetPairingToken.h"

#include "core/Keychain.h"
#include "core/UserDefaults.h"

namespace kestrova::fleet {
namespace {

const QString& legacyKey() {
    static const QString key = QStringLiteral("fleetToken");
    return key;
}

const QString& storedKey() {
    static const QString key = QStringLiteral("fleetPairingTokenStored");
    return key;
}

void recordStored(core::UserDefaults& defaults, bool stored) {
    if (fleetPairingTokenStored(defaults) != stored) defaults.setValue(storedKey(), stored);
}

} // namespace

QString loadFleetPairingToken(core::UserDefaults& defaults) {
    static const QString account = QStringLiteral("fleet-pairing-token");
    if (const QString legacy = legacyFleetPairingToken(defaults); !legacy.isEmpty()) {
        try {
            core::Keychain::save(legacy, account);
        } catch (const core::Keychain::Failure&) {
            return legacy; // keep the setting until the keyring takes it
        }
        // Only a value read back equal proves the keyring holds it; a save that was cut short is no move.
        if (core::Keychain::read(account) != legacy) return legacy;
        defaults.remove(legacyKey());
    }
    QString token = core::Keychain::read(account).value_or(QString());
    recordStored(defaults, !token.isEmpty());
    return token;
}

bool fleetPairingTokenStored(const core::UserDefaults& defaults) {
    return defaults.boolValue(storedKey()).value_or(false);
}

QString legacyFleetPairingToken(const core::UserDefaults& defaults) {
    return defaults.stringValue(legacyKey()).value_or(QString());
}

} // namespace kestrova::fleet
