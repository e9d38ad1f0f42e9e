/*
 * These tests drive a usage monitor through a fake fetcher that keeps each request until the test
 * answers it, so the order in which fetches come back is in the test's hands. A test adds accounts
 * to the store, starts a refresh, waits until the keys are read, then answers the held calls by
 * index and checks the published snapshots, errors and costs. The wait has to come before the
 * answers, because the list of calls fills only once the keys are there.
 */
#include "aiusage/ProviderUsageMonitor.h"

#include "StoredCredentials.h"
#include "TestEnv.h"
#include "aiusage/UsageSourceStore.h"
#include "core/Keychain.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrova;
using namespace kestrova::aiusage;
using Result = ProviderUsageClient::Result;
using Kind = ProviderUsageClient::Failure::Kind;

namespace {

// Holds every fetch until the test answers it, in whatever order the test likes.
struct FakeClient {
    struct Call {
        ProviderAccount account;
        QString key;
        // Running this ends the fetch as far as the monitor is concerned; until then the refresh
        // stays open.
        std::function<void(Result)> done;
    };
    QList<Call> calls;

    // The lambda holds this object's address, so the fake must stay where it is while fetches can
    // be asked for. The QObject argument is ignored: an answer comes only when the test calls
    // done, on the test's own thread.
    ProviderUsageMonitor::Fetcher fetcher() {
        return
            [this](const ProviderAccount& a, const QString& key, QObject*, std::function<void(Result)> done) {
                calls.append({a, key, std::move(done)});
            };
    }
    // Answers call i with a snapshot whose identity is copied from the account asked for. An
    // answered call stays in the list, so a test clears calls before its next refresh to make the
    // indexes start at 0 again.
    void succeed(int i, QList<ProviderUsageBucket> daily = {}, QList<ProviderModelUsage> byModel = {}) {
        ProviderUsageSnapshot s;
        s.accountID = calls[i].account.id;
        s.kind = calls[i].account.kind;
        s.accountName = calls[i].account.name;
        s.fetchedAt = QDateTime::currentDateTime();
        s.daily = std::move(daily);
        s.byModel = std::move(byModel);
        calls[i].done({s, std::nullopt, std::nullopt});
    }
    void fail(int i, Kind kind) {
        calls[i].done({std::nullopt, ProviderUsageClient::Failure{kind, 0, std::nullopt}, std::nullopt});
    }
};

class ProviderUsageMonitorTest : public ::testing::Test {
protected:
    // The random file name gives each test its own settings, so no accounts are left over from
    // another one.
    ProviderUsageMonitorTest()
        : secrets_(std::make_shared<platform::fake::FakeSecretStore>()), scoped_(secrets_),
          defaults_(test::tempRoot() + "/monitor-" + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                    ".json"),
          store_(defaults_), monitor_(store_) {
        // Set in the body, when fake_, the last member, has been constructed.
        monitor_.setFetcher(fake_.fetcher());
    }
    // Relies on the store appending a new account at the end. The key is derived from the name, so
    // a test can tell whose key a call carries.
    ProviderAccount add(const QString& name) {
        EXPECT_EQ(kestrova::test::added(store_, ProviderKind::anthropic, name, "key-" + name, 30), std::nullopt);
        return store_.providers().back();
    }
    // A refresh, once its keys are read (off the main thread): the fetches have been asked for then.
    void refresh(std::function<void()> done = {}) {
        monitor_.refresh(std::move(done));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !monitor_.isReadingKeys(); }, 5000));
    }
    QStringList order() const {
        QStringList names;
        for (const auto& s : monitor_.snapshots())
            names << s.accountName;
        return names;
    }

    // The order of these members matters: scoped_ takes secrets_, store_ is built on defaults_,
    // and monitor_ on store_.
    std::shared_ptr<platform::fake::FakeSecretStore> secrets_;
    platform::ScopedPort<platform::SecretStore> scoped_;
    core::UserDefaults defaults_;
    UsageSourceStore store_;
    ProviderUsageMonitor monitor_;
    FakeClient fake_;
};

TEST_F(ProviderUsageMonitorTest, FailuresKeepTheOldSnapshotAndOrderFollowsTheProviderList) {
    const ProviderAccount a = add("A"), b = add("B");
    bool done = false;
    refresh([&] { done = true; });
    EXPECT_TRUE(monitor_.isRefreshing());
    ASSERT_EQ(fake_.calls.size(), 2);
    EXPECT_EQ(fake_.calls[0].key, "key-A");
    fake_.succeed(1);
    EXPECT_FALSE(done) << "nothing is published before every fetch is back";
    EXPECT_TRUE(monitor_.snapshots().isEmpty());
    fake_.succeed(0);
    EXPECT_TRUE(done);
    EXPECT_FALSE(monitor_.isRefreshing());
    EXPECT_EQ(order(), (QStringList{"A", "B"})) << "B finished first";
    ASSERT_TRUE(monitor_.lastRefresh().has_value());
    // The fetch time serves as the snapshot's identity: a replaced snapshot would carry a later
    // one.
    const QDateTime firstA = monitor_.snapshots()[0].fetchedAt;

    fake_.calls.clear();
    refresh();
    fake_.succeed(1);
    fake_.fail(0, Kind::unauthorised);
    EXPECT_EQ(order(), (QStringList{"A", "B"}));
    EXPECT_EQ(monitor_.snapshots()[0].fetchedAt, firstA) << "A's last good snapshot stays";
    EXPECT_EQ(monitor_.errors().value(a.id),
              "The key was rejected (401). Usage reports need an admin key, not a standard API key.");
    EXPECT_FALSE(monitor_.errors().contains(b.id));

    // Disabling drops the account's snapshot and its error at the next refresh.
    store_.setProviderEnabled(a, false);
    fake_.calls.clear();
    refresh();
    // Only B is asked for now, so index 0 means B here.
    ASSERT_EQ(fake_.calls.size(), 1);
    fake_.succeed(0);
    EXPECT_EQ(order(), QStringList{"B"});
    EXPECT_TRUE(monitor_.errors().isEmpty());
}

TEST_F(ProviderUsageMonitorTest, ARefreshAskedForWhileOneRunsReturnsAtOnceWithoutFetching) {
    add("A");
    int firstDone = 0, secondDone = 0;
    QSignalSpy published(&monitor_, &ProviderUsageMonitor::snapshotsChanged);
    // Called directly, because the helper would wait until the keys are read and the second
    // request has to arrive before that.
    monitor_.refresh([&] { ++firstDone; });
    monitor_.refresh([&] { ++secondDone; }); // while the first reads its keys
    EXPECT_EQ(secondDone, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.calls.size() == 1; }, 5000));
    monitor_.refresh([&] { ++secondDone; }); // while the first fetches
    EXPECT_EQ(secondDone, 2);
    EXPECT_EQ(fake_.calls.size(), 1);
    fake_.succeed(0);
    EXPECT_EQ(firstDone, 1);
    // Three requests, one publication: the two turned away emit nothing.
    EXPECT_EQ(published.count(), 1);
}

TEST_F(ProviderUsageMonitorTest, WithNoAccountToFetchARefreshEmptiesEverythingButLastRefresh) {
    const ProviderAccount a = add("A"), b = add("B");
    refresh();
    fake_.succeed(0);
    fake_.fail(1, Kind::rateLimited);
    // A has a snapshot and B an error, so the next refresh has both kinds to clear.
    ASSERT_EQ(monitor_.errors().size(), 1);
    const auto last = monitor_.lastRefresh();

    store_.setProviderEnabled(a, false);
    // The store still lists B as enabled; only the missing key keeps it from being fetched.
    core::Keychain::remove(b.keychainAccount()); // B's key is gone from the keyring
    fake_.calls.clear();
    bool done = false;
    refresh([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(fake_.calls.isEmpty());
    EXPECT_TRUE(monitor_.snapshots().isEmpty());
    EXPECT_TRUE(monitor_.errors().isEmpty());
    EXPECT_EQ(monitor_.lastRefresh(), last);
    EXPECT_FALSE(monitor_.isRefreshing());
    EXPECT_EQ(monitor_.todayCost(), 0);
    EXPECT_EQ(monitor_.monthCost(), 0);
    EXPECT_EQ(monitor_.totalCost(), 0);
}

TEST_F(ProviderUsageMonitorTest, CostsOfBucketsThatStartAtTwoInTheMorning) {
    add("A");
    add("B");
    // A fixed day, handed to the cost calls as "now", keeps the sums independent of the date the
    // test runs on.
    const QDate today(2026, 5, 14);
    const auto at = [](QDate d, int hour) { return QDateTime(d, QTime(hour, 0), Qt::LocalTime); };
    const auto bucket = [](QDateTime start, double cost) {
        return ProviderUsageBucket{start, 1, 1, 0, 0, cost};
    };
    refresh();
    // The costs are powers of two, so a sum shows which buckets went into it: 11 can only be 1 + 2
    // + 8.
    fake_.succeed(0, {bucket(at(today.addDays(-1), 2), 1), bucket(at(today, 2), 2)}, {{"m1", 1, 1, 0, 0, 3}});
    fake_.succeed(
        1,
        {bucket(at(today.addDays(-1), 0), 4), bucket(at(today, 0), 8), bucket(at(today.addDays(-20), 0), 16)},
        {{"m2", 1, 1, 0, 0, 28}});
    const struct {
        int hour;
        double today, month;
    } cases[] = {
        {1, 1 + 8, 1 + 4 + 8},         // yesterday's 02:00 bucket still runs; today's has not begun
        {3, 1 + 2 + 8, 1 + 2 + 4 + 8}, // from 02:00 on both count; midnight buckets count for their own day
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(monitor_.todayCost(at(today, c.hour)), c.today) << c.hour;
        EXPECT_DOUBLE_EQ(monitor_.monthCost(at(today, c.hour)), c.month) << c.hour; // 20 days back is April
    }
    // Both accounts' buckets of any age: 3 for A and 28 for B, the 16 from April included.
    EXPECT_DOUBLE_EQ(monitor_.totalCost(), 31);
}

TEST_F(ProviderUsageMonitorTest, StartRefreshesAtOnceAndPollsOnACoarseTimer) {
    add("A");
    monitor_.start(900);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !monitor_.isReadingKeys(); }, 5000));
    ASSERT_NE(monitor_.timer(), nullptr);
    // start takes seconds and the timer milliseconds, so 900 becomes 900000.
    EXPECT_EQ(monitor_.timer()->interval(), 900000);
    EXPECT_EQ(monitor_.timer()->timerType(), Qt::CoarseTimer);
    EXPECT_TRUE(monitor_.timer()->isActive());
    EXPECT_EQ(fake_.calls.size(), 1);
    fake_.succeed(0);
    // Starting again while the timer runs applies the new interval.
    monitor_.start(60);
    EXPECT_EQ(monitor_.timer()->interval(), 60000);
    monitor_.invalidateTimer();
    EXPECT_EQ(monitor_.timer(), nullptr);
}

} // namespace
