// The usage source store's admin keys in a real Secret Service (gnome-keyring, started by
// tests/support/with-keyring.sh on a private bus).
#include "aiusage/UsageSourceStore.h"

#include "TestEnv.h"
#include "../StoredCredentials.h"
#include "core/Keychain.h"
#include "core/UserDefaults.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::aiusage;

namespace {

// How many items, unlocked or locked, the Secret Service holds for one account of ours.
int itemsFor(const QString& account) {
    // SearchItems answers with two lists of object paths, unlocked and locked, so the count needs
    // both of them.
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "SearchItems");
    // QtDBus must know the string map type before it can marshal the attributes appended next, so
    // registration comes first.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    call << QVariant::fromValue(
        QMap<QString, QString>{{"server", core::Keychain::service}, {"user", account}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // A failed call or an unexpected reply gives -1 rather than 0. The check after removal expects
    // 0, so a broken bus can't pass for a deleted key.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return -1;
    int count = 0;
    for (const QVariant& list : reply.arguments())
        count += int(qdbus_cast<QList<QDBusObjectPath>>(list).size());
    return count;
}

TEST(UsageSourceStoreOnKeyring, AddReplaceAndRemoveAKey) {
    // A random file name keeps accounts stored by another run out of this one. Both stores below
    // share this one object, which is how the account outlives the first store.
    core::UserDefaults defaults(test::tempRoot() + "/keyring-" +
                                QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json");
    ProviderAccount account;
    {
        UsageSourceStore store(defaults);
        // The key is handed over with leading spaces and a trailing newline. The read further down
        // expects neither, so trimming has to happen before the key reaches the keyring.
        ASSERT_EQ(kestrova::test::added(store, ProviderKind::openai, "Lab", "  sk-admin-first-0123456789\n", 30),
                  std::nullopt);
        // This copy outlives the first store; the second block still needs its id and keychain
        // account name.
        account = store.providers().front();
        EXPECT_TRUE(account.keychainAccount().startsWith("openai."));
        // Skipping the 7 characters of "openai." leaves the account's id, in upper case and
        // without braces.
        EXPECT_EQ(account.keychainAccount().mid(7), account.id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(itemsFor(account.keychainAccount()), 1);
        EXPECT_EQ(core::Keychain::read(account.keychainAccount()), "sk-admin-first-0123456789");
        // The settings text may describe the account, but no part of the key may appear in it.
        EXPECT_FALSE(defaults.jsonText(UsageSourceStore::accountsKey)->contains("sk-admin"));

        ASSERT_EQ(kestrova::test::replaced(store, account, "sk-admin-second-0123456789"), std::nullopt);
        EXPECT_EQ(itemsFor(account.keychainAccount()), 1) << "replaced in place";
    }
    {
        // A later start finds the key in the keyring.
        UsageSourceStore store(defaults);
        kestrova::test::keyringSettled(store);
        EXPECT_TRUE(store.accountsWithKeys().contains(account.id));
        const auto credentials = kestrova::test::storedCredentials(store);
        // A fatal check, because front() on an empty list is undefined.
        ASSERT_EQ(credentials.size(), 1);
        EXPECT_EQ(credentials.front().second, "sk-admin-second-0123456789");

        kestrova::test::removed(store, account);
        // Removal has to clear the keyring item, the set of accounts with keys and the account
        // list together; clearing just some of them fails here.
        EXPECT_EQ(itemsFor(account.keychainAccount()), 0);
        EXPECT_TRUE(store.accountsWithKeys().isEmpty());
        EXPECT_TRUE(store.providers().isEmpty());
        EXPECT_TRUE(kestrova::test::storedCredentials(store).isEmpty());
    }
}

} // namespace
