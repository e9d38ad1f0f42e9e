/*
 * Checks the small value types behind the lists and gauges: display names, row identities,
 * defaults, time texts and the conversions between enumerators and their stored forms. The tests
 * build the values directly and touch no files, even where a path is given. Several of them pin
 * down text or numbers exactly, including the inputs a conversion must turn down.
 */
#include "core/AppDiskUsage.h"
#include "core/BatteryStatus.h"
#include "core/CacheEntry.h"
#include "core/CacheItem.h"
#include "core/LaunchItem.h"
#include "core/LaunchItemOrigin.h"
#include "core/ReclaimRank.h"
#include "core/ResourceSnapshot.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

using namespace kestrova::core;

TEST(LaunchItem, DisplayNameDropsReverseDomainPrefix) {
    // The label is split at the dots and empty pieces are dropped. With at least three pieces left
    // and a first one of "com", "org" or "us", the first two go and the rest is joined by spaces:
    // "com.corp.backup.agent" becomes "backup agent". In all other cases here the label stays as
    // it is.
    const struct {
        const char* label;
        const char* expected;
    } cases[] = {
        {"com.corp.backup.agent", "backup agent"},
        {"org.corp.daemon", "daemon"},
        {"us.corp.helper", "helper"},
        {"com.corp", "com.corp"},                       // two pieces
        {"net.corp.sync.agent", "net.corp.sync.agent"}, // another first piece
        {"COM.corp.sync", "COM.corp.sync"},             // case-sensitive
        {"com..corp.sync", "sync"},                     // empty pieces dropped
        {"nodots", "nodots"},
        {"", ""},
    };
    for (const auto& c : cases) {
        LaunchItem item;
        item.label = QString::fromUtf8(c.label);
        EXPECT_EQ(item.displayName(), QString::fromUtf8(c.expected)) << c.label;
    }
}

TEST(Records, UrlKeyedRowsFollowThePathOnly) {
    const QUrl url = QUrl::fromLocalFile("/home/u/.cache/thumbnails");
    CacheItem a;
    a.url = url;
    a.sizeBytes = 10;
    CacheItem b = a;
    // Size and verdict change between scans while the row stays the same, so neither may enter the
    // identity.
    b.sizeBytes = 99;
    b.verdict = ReclaimVerdict{ReclaimRank::holdsState, "in use"};
    EXPECT_EQ(a.identity(), b.identity());
    EXPECT_EQ(a.identity(), QStringLiteral("/home/u/.cache/thumbnails"));

    CacheEntry e;
    e.url = QUrl::fromLocalFile("/tmp/x y");
    EXPECT_EQ(e.identity(), QStringLiteral("/tmp/x y")); // decoded, not "%20"

    AppDiskUsage p{"Files", QUrl::fromLocalFile("/usr/share/applications/org.gnome.Nautilus.desktop"), 1};
    // Another name and size with the same bundle URL: still one row.
    AppDiskUsage q{"Nautilus", p.bundleURL, 2};
    EXPECT_EQ(p.identity(), q.identity());
}

TEST(Records, FreshSnapshotReadsNormalPressureAndNoSwap) {
    // A snapshot nobody has filled in must already read as calm, so the normal level is 1 and not
    // 0.
    const ResourceSnapshot s;
    EXPECT_EQ(s.pressureLevel, 1);
    EXPECT_EQ(s.swapUsedBytes, 0u);
    EXPECT_EQ(s.swapTotalBytes, 0u);
    EXPECT_EQ(s.totalCPU, 0.0);
}

TEST(BatteryStatus, TimeRemainingText) {
    // Minutes are split by 60, with the remainder padded to two digits: 95 gives 1:35 and 5 gives
    // 0:05. Zero, negative and absent values give no text at all, charging or not.
    const struct {
        std::optional<int> minutes;
        bool charging;
        std::optional<QString> expected;
    } cases[] = {
        {95, true, QStringLiteral("1:35 to full")},
        {95, false, QStringLiteral("1:35 left")},
        {5, false, QStringLiteral("0:05 left")},
        {600, false, QStringLiteral("10:00 left")},
        {1, true, QStringLiteral("0:01 to full")},
        {0, false, std::nullopt},
        {-3, false, std::nullopt},
        {std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        BatteryStatus b{50, c.charging, false, c.minutes};
        // The -999 only labels an absent value in a failure message; it is not an input.
        EXPECT_EQ(b.timeRemainingText(), c.expected) << c.minutes.value_or(-999);
    }
}

TEST(ReclaimRank, RawValuesOrderAndNames) {
    EXPECT_LT(ReclaimRank::rebuilds, ReclaimRank::protected_);
    // The four ranks are numbered 0 to 3 without gaps, and each must survive the way to its number
    // and to its name and back. The numbers on either side, -1 and 4, are rejected.
    for (int raw = 0; raw < 4; ++raw) {
        const auto r = reclaimRankFromRaw(raw);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(rawValue(*r), raw);
        EXPECT_EQ(reclaimRankFromName(reclaimRankName(*r)), r);
    }
    EXPECT_FALSE(reclaimRankFromRaw(4).has_value());
    EXPECT_FALSE(reclaimRankFromRaw(-1).has_value());
    // The enumerator ends in an underscore because the plain word is a C++ keyword. The text form
    // drops it and the reverse lookup accepts only the plain form.
    EXPECT_EQ(reclaimRankName(ReclaimRank::protected_), QStringLiteral("protected"));
    EXPECT_FALSE(reclaimRankFromName("protected_").has_value());
    // Equality covers the text as well as the rank.
    EXPECT_EQ(ReclaimVerdict({ReclaimRank::rebuilds, "a"}), ReclaimVerdict({ReclaimRank::rebuilds, "a"}));
    EXPECT_NE(ReclaimVerdict({ReclaimRank::rebuilds, "a"}), ReclaimVerdict({ReclaimRank::rebuilds, "b"}));
}

TEST(LaunchItemOrigin, RawTextRoundTripsAndUserSortsFirst) {
    EXPECT_LT(LaunchItemOrigin::user, LaunchItemOrigin::installed);
    EXPECT_LT(LaunchItemOrigin::installed, LaunchItemOrigin::system);
    for (auto o : allLaunchItemOrigins)
        EXPECT_EQ(launchItemOriginFromRaw(rawValue(o)), o);
    EXPECT_EQ(rawValue(LaunchItemOrigin::installed), QStringLiteral("installed"));
    // Reading is case-sensitive; an unknown text gives no value instead of a default.
    EXPECT_FALSE(launchItemOriginFromRaw("User").has_value());
    // The lookup by number works only while the enum is registered with Qt's meta-object system,
    // and it fixes "system" at 2.
    EXPECT_STREQ(QMetaEnum::fromType<LaunchItemOrigin>().valueToKey(2), "system");
}
