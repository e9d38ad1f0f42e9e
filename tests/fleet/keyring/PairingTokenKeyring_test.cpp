// The pairing token against a real Secret Service (gnome-keyring, started by the keyring harness): it
// lives in the keyring and nowhere in the clear, neither in the settings nor in any file of the XDG folders.
#include "fleet/FleetPairingToken.h"

#include "core/Keychain.h"
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

using kestrova::core::Keychain;
using kestrova::core::UserDefaults;
using kestrova::fleet::loadFleetPairingToken;
using kestrova::fleet::makePairingToken;
using kestrova::fleet::PairingTokenSave;
using kestrova::fleet::saveFleetPairingToken;

namespace {

// Every file under the XDG folders and the home folder that holds `secret` as plain bytes.
QStringList filesHolding(const QByteArray& secret) {
    QStringList found;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "HOME"}) {
        QDirIterator it(qEnvironmentVariable(variable), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret)) found << file.fileName();
        }
    }
    return found;
}

} // namespace

TEST(PairingTokenOnKeyring, SavedAndMovedTokensLiveOnlyInTheKeyring) {
    UserDefaults& defaults = UserDefaults::standard();
    const QString saved = *makePairingToken();
    ASSERT_EQ(saveFleetPairingToken(saved, defaults).outcome, PairingTokenSave::Outcome::changed);
    defaults.sync();
    EXPECT_EQ(Keychain::read("fleet-pairing-token"), saved);
    EXPECT_EQ(loadFleetPairingToken(defaults), saved);
    EXPECT_EQ(filesHolding(saved.toUtf8()), QStringList());

    // A legacy plain token moves into the keyring and out of the settings file.
    ASSERT_EQ(saveFleetPairingToken("", defaults).outcome, PairingTokenSave::Outcome::changed);
    const QString legacy = *makePairingToken();
    defaults.setValue("fleetToken", legacy);
    defaults.sync();
    ASSERT_EQ(filesHolding(legacy.toUtf8()).size(), 1); // the check sees a file that does hold it
    EXPECT_EQ(loadFleetPairingToken(defaults), legacy);
    defaults.sync();
    EXPECT_EQ(Keychain::read("fleet-pairing-token"), legacy);
    EXPECT_EQ(filesHolding(legacy.toUtf8()), QStringList());
    EXPECT_EQ(defaults.boolValue("fleetPairingTokenStored"), true);
}
