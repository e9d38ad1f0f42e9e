/*
 * Follows the fleet pairing token from its creation to its removal. Two plain tests check the
 * functions that make a token and choose between two stored ones; the fixture tests then load and
 * save against a fake secret store and a settings file. A token can lie in the keyring or, in the
 * older form, under "fleetToken" in the settings, and loading moves it from the second to the
 * first. The tests steer the fake into failing or dropping saves, then look into both places to
 * see what was left behind.
 */
#include "fleet/FleetPairingToken.h"

#include "platform/fake/FakeSecretStore.h"
#include "TestEnv.h"
#include "core/Keychain.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>
#include <cstring>

using kestrova::core::Keychain;
using kestrova::core::UserDefaults;
using kestrova::fleet::choosePairingToken;
using kestrova::fleet::loadFleetPairingToken;
using kestrova::fleet::makePairingToken;
using kestrova::fleet::PairingTokenChoice;
using kestrova::fleet::PairingTokenSave;
using kestrova::fleet::saveFleetPairingToken;
using kestrova::platform::ScopedPort;
using kestrova::platform::SecretStore;
using kestrova::platform::fake::FakeSecretStore;
using Outcome = PairingTokenSave::Outcome;

namespace {

// The tests look into the keyring directly under this name, so it has to match the one load and
// save use; otherwise those reads would find nothing.
const QString account = QStringLiteral("fleet-pairing-token");

class PairingTokenTest : public ::testing::Test {
protected:
    // Declared before the port, because members are initialised in order and the port takes this
    // pointer. The test keeps its own share to set failures and count calls.
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    ScopedPort<SecretStore> scoped{secrets};
    // The random part of the name keeps one test from reading settings written by another or by an
    // earlier run.
    UserDefaults defaults{kestrova::test::tempRoot() + "/token-" + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                          ".json"};
};

} // namespace

TEST(PairingToken, GeneratedTokensAre32LowerCaseHexDigitsAndASourceFailureGivesNone) {
    const QRegularExpression form("^[0-9a-f]{32}$");
    QSet<QString> seen;
    for (int i = 0; i < 64; ++i) {
        const auto token = makePairingToken();
        ASSERT_TRUE(token);
        EXPECT_TRUE(form.match(*token).hasMatch()) << token->toStdString();
        seen.insert(*token);
    }
    // The set keeps one copy of equal tokens, so 64 entries mean that no token came twice.
    EXPECT_EQ(seen.size(), 64);

    // A source returns the number of bytes it wrote. This one writes i * 17, so byte 1 is 0x11,
    // byte 10 is 170 or 0xaa, and byte 15 is 255 or 0xff; byte 0 shows that a small value keeps
    // its leading zero.
    const auto ordered = makePairingToken([](void* buffer, std::size_t size) -> long {
        for (std::size_t i = 0; i < size; ++i) static_cast<unsigned char*>(buffer)[i] = static_cast<unsigned char>(i * 17);
        return static_cast<long>(size);
    });
    EXPECT_EQ(ordered, QStringLiteral("00112233445566778899aabbccddeeff")); // each byte "%02x", in order
    EXPECT_EQ(makePairingToken([](void*, std::size_t) -> long { return -1; }), std::nullopt);
    EXPECT_EQ(makePairingToken([](void*, std::size_t size) -> long { return static_cast<long>(size) - 1; }),
              std::nullopt); // a short read is a failure too
}

TEST(PairingToken, ChoiceTable) {
    struct Case {
        std::optional<QString> keychain, older;
        PairingTokenChoice expected;
    };
    // In the expected choice the first flag is true only where a non-empty older token is picked
    // and so has to go to the keyring. The second is true wherever an older value exists, even an
    // empty one, so that its key can be dropped. An empty keyring entry counts as none.
    const Case cases[] = {
        {"key", "old", {"key", false, true}},
        {"key", "", {"key", false, true}},
        {"key", std::nullopt, {"key", false, false}},
        {std::nullopt, "old", {"old", true, true}},
        {"", "old", {"old", true, true}},
        {std::nullopt, "", {"", false, true}},
        {"", "", {"", false, true}},
        {std::nullopt, std::nullopt, {"", false, false}},
        {"", std::nullopt, {"", false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choosePairingToken(c.keychain, c.older), c.expected)
            << c.keychain.value_or("<none>").toStdString() << " / " << c.older.value_or("<none>").toStdString();
}

TEST_F(PairingTokenTest, LoadingMovesALegacyTokenOnceAndTheKeyringWinsOverADifferentOne) {
    defaults.setValue("fleetToken", QString("old-token"));
    EXPECT_EQ(loadFleetPairingToken(defaults), "old-token");
    EXPECT_EQ(Keychain::read(account), QString("old-token"));
    EXPECT_FALSE(defaults.contains("fleetToken"));
    EXPECT_EQ(loadFleetPairingToken(defaults), "old-token"); // now from the keyring

    defaults.setValue("fleetToken", QString("stale"));
    EXPECT_EQ(loadFleetPairingToken(defaults), "old-token"); // never written over the keyring's token
    EXPECT_EQ(Keychain::read(account), QString("old-token"));
    EXPECT_FALSE(defaults.contains("fleetToken"));

    // The keyring has to be emptied too: with "old-token" still in it, the load would return that
    // and the empty legacy value would decide nothing.
    defaults.setValue("fleetToken", QString());
    Keychain::remove(account);
    EXPECT_EQ(loadFleetPairingToken(defaults), "");
    EXPECT_FALSE(defaults.contains("fleetToken")); // an empty legacy value goes
}

TEST_F(PairingTokenTest, AFailedMoveKeepsTheLegacyTokenAndIsTriedAgain) {
    // While the keyring refuses the token, the settings hold the only copy. The load still returns
    // it, and deleting it here would lose the pairing.
    secrets->failWith = {-1, "locked"};
    defaults.setValue("fleetToken", QString("old-token"));
    EXPECT_EQ(loadFleetPairingToken(defaults), "old-token");
    EXPECT_EQ(defaults.stringValue("fleetToken"), QString("old-token"));
    secrets->failWith = {};
    EXPECT_EQ(loadFleetPairingToken(defaults), "old-token");
    EXPECT_FALSE(defaults.contains("fleetToken"));
}

TEST_F(PairingTokenTest, SaveOutcomes) {
    // The ends are trimmed before the characters are checked, so this trailing line break passes
    // while one inside the token is refused below.
    EXPECT_EQ(saveFleetPairingToken("  abc123 \n", defaults).outcome, Outcome::changed);
    EXPECT_EQ(Keychain::read(account), QString("abc123")); // trimmed
    EXPECT_EQ(defaults.boolValue("fleetPairingTokenStored"), true);

    // Counted as a difference, since the save and the read above have already raised the counter.
    const int calls = secrets->calls();
    EXPECT_EQ(saveFleetPairingToken("abc123", defaults).outcome, Outcome::unchanged);
    EXPECT_EQ(secrets->calls() - calls, 1); // the one read of the load; nothing written

    // "cd" is joined on separately because a hex escape takes in every hex digit after it, and
    // "\x01cd" would be a single escape. 0x2028 is the Unicode line separator, which breaks lines
    // without being a control character.
    for (const QString& bad : {QString("ab\ncd"), QString("ab\rcd"), QString("ab\tcd"), QString("ab\x01") + "cd",
                               QString("ab") + QChar(0x2028) + "cd"}) {
        const PairingTokenSave save = saveFleetPairingToken(bad, defaults);
        EXPECT_EQ(save.outcome, Outcome::failed);
        EXPECT_EQ(save.error, "The pairing token cannot contain line breaks or control characters.");
    }
    EXPECT_EQ(Keychain::read(account), QString("abc123")); // the previous token stays

    // The store's own message reaches the caller unaltered.
    secrets->failWith = {-5, "Cannot create an item in a locked collection"};
    const PairingTokenSave failed = saveFleetPairingToken("other", defaults);
    EXPECT_EQ(failed.outcome, Outcome::failed);
    EXPECT_EQ(failed.error, "Cannot create an item in a locked collection");
    secrets->failWith = {};

    // Spaces trim to an empty token, and saving an empty token deletes the keyring item instead of
    // storing "". Clearing again finds nothing to remove and reports unchanged.
    EXPECT_EQ(saveFleetPairingToken("  ", defaults).outcome, Outcome::changed); // cleared
    EXPECT_EQ(Keychain::read(account), std::nullopt);
    EXPECT_EQ(defaults.boolValue("fleetPairingTokenStored"), false);
    EXPECT_EQ(saveFleetPairingToken("", defaults).outcome, Outcome::unchanged);
}

TEST_F(PairingTokenTest, ClearingAlsoDropsALegacyCopyTheKeyringNeverTook) {
    // With saves dropped, the legacy value cannot be moved to the keyring. Clearing therefore has
    // to delete it from the settings as well, or the load below would bring "old-token" back.
    secrets->dropSaves = true;
    defaults.setValue("fleetToken", QString("old-token"));
    EXPECT_EQ(saveFleetPairingToken("", defaults).outcome, Outcome::changed);
    EXPECT_EQ(loadFleetPairingToken(defaults), "");
}
