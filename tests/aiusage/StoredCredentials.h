#pragma once

// A store's keyring work, waited for: the keyring is called off the calling thread, and the results come
// back as events.
#include "aiusage/UsageSourceStore.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace kestrova::test {

inline aiusage::UsageSourceStore::Credentials storedCredentials(const aiusage::UsageSourceStore& store) {
    std::optional<aiusage::UsageSourceStore::Credentials> got;
    QObject context;
    store.credentialsLater(&context, [&](aiusage::UsageSourceStore::Credentials read) { got = std::move(read); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
    return got.value_or(aiusage::UsageSourceStore::Credentials{});
}

// Until the store has no keyring call left (its list of accounts with keys read again included).
inline void keyringSettled(const aiusage::UsageSourceStore& store) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store.isWaitingForKeyring(); }, 5000));
}

// What an add, replace or remove ends with: its refusal before the keyring, else the keyring's outcome,
// once the store has settled.
template <typename Start> std::optional<QString> keyringOutcome(aiusage::UsageSourceStore& store, Start start) {
    std::optional<std::optional<QString>> outcome;
    const std::optional<QString> refused = start([&](std::optional<QString> result) { outcome = std::move(result); });
    if (refused) return refused;
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    keyringSettled(store);
    return outcome.value_or(QStringLiteral("no answer from the keyring"));
}

inline std::optional<QString> added(aiusage::UsageSourceStore& store, aiusage::ProviderKind kind, const QString& name,
                                    const QString& key, std::int64_t lookbackDays) {
    return keyringOutcome(store, [&](aiusage::UsageSourceStore::Outcome done) {
        return store.addProvider(kind, name, key, lookbackDays, std::move(done));
    });
}

inline std::optional<QString> replaced(aiusage::UsageSourceStore& store, const aiusage::ProviderAccount& account,
                                       const QString& key) {
    return keyringOutcome(store, [&](aiusage::UsageSourceStore::Outcome done) {
        return store.replaceKey(account, key, std::move(done));
    });
}

inline std::optional<QString> removed(aiusage::UsageSourceStore& store, const aiusage::ProviderAccount& account) {
    return keyringOutcome(store, [&](aiusage::UsageSourceStore::Outcome done) {
        store.removeProvider(account, std::move(done));
        return std::optional<QString>();
    });
}

} // namespace kestrova::test
