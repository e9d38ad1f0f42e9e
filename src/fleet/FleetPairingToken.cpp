#include "fleet/FleetPairingToken.h"

#include "core/Keychain.h"
#include "core/UserDefaults.h"

namespace kestrova::fleet {

QString loadFleetPairingToken(core::UserDefaults& defaults) {
    static const QString account = QStringLiteral("fleet-pairing-token");
    static const QString legacyKey = QStringLiteral("fleetToken");
    if (const auto legacy = defaults.stringValue(legacyKey); legacy && !legacy->isEmpty()) {
        try {
            core::Keychain::save(*legacy, account);
            defaults.remove(legacyKey);
        } catch (const core::Keychain::Failure&) {
            return *legacy;  // keep the setting until the keyring takes it
        }
    }
    return core::Keychain::read(account).value_or(QString());
}

} // namespace kestrova::fleet
