#pragma once

// The credentials a store reads from the keyring, waited for: the read runs off the calling thread.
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

} // namespace kestrova::test
