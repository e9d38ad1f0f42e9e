/*
 * Runs Keychain against a fake store that ScopedPort puts in place for the length of a test. One
 * test follows a store failure out through the thrown Failure, the other follows stored bytes back
 * into text.
 */
#include "core/Keychain.h"

#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"

#include <gtest/gtest.h>

using kestrova::core::Keychain;
using kestrova::platform::ScopedPort;
using kestrova::platform::SecretStore;
using kestrova::platform::fake::FakeSecretStore;

TEST(Keychain, FailureTextFallsBackToTheStatus) {
    auto store = std::make_shared<FakeSecretStore>();
    ScopedPort<SecretStore> port(store);
    // With no message from the store, the text has to be built from the status number.
    store->failWith = {-25308, QString()};
    try {
        Keychain::save(QStringLiteral("v"), QStringLiteral("a"));
        FAIL();
    } catch (const Keychain::Failure& failure) {
        EXPECT_EQ(failure.status(), -25308);
        EXPECT_EQ(failure.errorDescription(), "Keyring error -25308");
    }
    store->failWith = {5, QStringLiteral("No keyring daemon")};
    // The inner handler checks the text and rethrows, because EXPECT_THROW sees only the type.
    EXPECT_THROW(
        {
            try {
                Keychain::save(QStringLiteral("v"), QStringLiteral("a"));
            } catch (const Keychain::Failure& failure) {
                EXPECT_EQ(failure.errorDescription(), "No keyring daemon");
                throw;
            }
        },
        Keychain::Failure);
    EXPECT_EQ(store->size(), 0);
}

TEST(Keychain, BytesThatAreNotUtf8ReadAsNone) {
    auto store = std::make_shared<FakeSecretStore>();
    ScopedPort<SecretStore> port(store);
    // Written past Keychain::save, which takes a QString and so cannot be handed these bytes.
    store->save(Keychain::service, QStringLiteral("a"), QByteArray("\xff\xfe", 2));
    EXPECT_EQ(Keychain::read(QStringLiteral("a")), std::nullopt);
    Keychain::save(QStringLiteral("k\u00e9y"), QStringLiteral("b"));
    EXPECT_EQ(Keychain::read(QStringLiteral("b")), QStringLiteral("k\u00e9y"));
}
