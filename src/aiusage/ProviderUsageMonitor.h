#pragma once

#include "aiusage/ProviderAccount.h"
#include "aiusage/ProviderUsageClient.h"
#include "aiusage/ProviderUsageSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::aiusage {

class UsageSourceStore;

// Keeps the billed usage of every enabled provider account that has a key: one snapshot per account and
// one error text per account whose last fetch failed. Polls on its own timer (the container starts it with
// 900 s); nothing is stored on disk. Main thread only.
class ProviderUsageMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(QDateTime lastRefresh READ lastRefreshProperty NOTIFY lastRefreshChanged)
    Q_PROPERTY(double todayCost READ todayCost NOTIFY snapshotsChanged)
    Q_PROPERTY(double monthCost READ monthCost NOTIFY snapshotsChanged)
    Q_PROPERTY(double totalCost READ totalCost NOTIFY snapshotsChanged)
public:
    // Fetches one account; `done` runs on the main thread. The client's fetch unless a test sets another.
    using Fetcher = std::function<void(const ProviderAccount& account, const QString& key, QObject* context,
                                       std::function<void(ProviderUsageClient::Result)> done)>;

    explicit ProviderUsageMonitor(UsageSourceStore& store, QObject* parent = nullptr);
    ~ProviderUsageMonitor() override;

    // Refreshes once at once, then every `seconds` (a coarse timer).
    void start(double seconds);
    // Reads the keys (off the main thread), then fetches every account at the same time and publishes all
    // results in one step; `done` runs once they are published, at once when a refresh is already running
    // (or reading its keys), or once the keys are read when there is nothing to fetch.
    void refresh(std::function<void()> done = {});

    // The polling timer; absent until started and after the container invalidates it at quit.
    QTimer* timer() const { return timer_.get(); }
    void invalidateTimer() { timer_.reset(); }

    // In the order of the store's provider list.
    const QList<ProviderUsageSnapshot>& snapshots() const { return snapshots_; }
    bool isRefreshing() const { return isRefreshing_; }
    // The keys of a refresh are being read from the keyring.
    bool isReadingKeys() const { return readingKeys_; }
    // When the last refresh that fetched something ended.
    std::optional<QDateTime> lastRefresh() const { return lastRefresh_; }
    // The error of each account whose fetch failed at the last refresh.
    const QHash<QUuid, QString>& errors() const { return errors_; }

    // Buckets overlapping the current local day (a bucket that starts at 02:00 counts for two days).
    double todayCost() const { return todayCost(QDateTime::currentDateTime()); }
    double todayCost(const QDateTime& now) const;
    double monthCost() const { return monthCost(QDateTime::currentDateTime()); }
    double monthCost(const QDateTime& now) const;
    // Every account's whole look-back window.
    double totalCost() const;
    // The store whose accounts are polled.
    const UsageSourceStore& sources() const { return store_; }

    void setFetcher(Fetcher fetcher) { fetcher_ = std::move(fetcher); }

signals:
    void snapshotsChanged();
    void isRefreshingChanged();
    void lastRefreshChanged();
    void errorsChanged();

private:
    struct Round;
    void fetchWith(const QList<std::pair<ProviderAccount, QString>>& credentials, std::function<void()> done);
    void publish(const Round& round);
    QDateTime lastRefreshProperty() const { return lastRefresh_.value_or(QDateTime()); }

    UsageSourceStore& store_; // not owned; both live as long as the container
    ProviderUsageClient* client_;
    Fetcher fetcher_;
    QList<ProviderUsageSnapshot> snapshots_;
    bool isRefreshing_ = false;
    bool readingKeys_ = false;
    std::optional<QDateTime> lastRefresh_;
    QHash<QUuid, QString> errors_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace kestrova::aiusage
