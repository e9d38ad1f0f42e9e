#pragma once

#include <QString>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::fleet {

// The pairing token from the keyring (account "fleet-pairing-token"); a token left in the legacy
// setting "fleetToken" is moved into the keyring and removed from the settings first. Empty when none.
// Records in the plain flag "fleetPairingTokenStored" whether the keyring holds a token.
QString loadFleetPairingToken(core::UserDefaults& defaults);

// What the settings alone tell of the token, without asking the keyring (a locked one answers with an
// unlock prompt): whether the last load found one in the keyring, and a legacy plain token as it stands.
bool fleetPairingTokenStored(const core::UserDefaults& defaults);
QString legacyFleetPairingToken(const core::UserDefaults& defaults);

} // namespace kestrova::fleet
