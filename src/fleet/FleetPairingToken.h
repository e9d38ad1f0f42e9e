#pragma once

#include <QString>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::fleet {

// The pairing token from the keyring (account "fleet-pairing-token"); a token left in the legacy
// setting "fleetToken" is moved into the keyring and removed from the settings first. Empty when none.
QString loadFleetPairingToken(core::UserDefaults& defaults);

} // namespace kestrova::fleet
