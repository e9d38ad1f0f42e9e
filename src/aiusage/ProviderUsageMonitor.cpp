/*
 * Turns the store's accounts and keys into published snapshots and error texts. A refresh has
 * three stages: refresh() asks the store for the credentials, fetchWith() starts one fetch per
 * account, and the last result to arrive calls publish(), which replaces the previous state.
 * readingKeys_ covers the first stage and isRefreshing_ the other two, so rounds never overlap.
 * The cost sums read only the snapshots the last publish left.
 */
#include "aiusage/ProviderUsageMonitor.h"

#include "core/LifecycleLog.h"

#include "aiusage/UsageSourceStore.h"

#include <QSet>
#include <algorithm>

namespace kestrova::aiusage {
using core::lifecycle;

// One refresh under way: the accounts it fetches, in list order, and the results in the order they came.
struct ProviderUsageMonitor::Round {
    QList<QUuid> accounts;
    // Fetches still out; the result that brings this to 0 publishes the round.
    qsizetype pending = 0;
    QList<std::pair<QUuid, ProviderUsageClient::Result>> results;
    std::function<void()> done;
};

ProviderUsageMonitor::ProviderUsageMonitor(UsageSourceStore& store, QObject* parent)
    : QObject(parent), store_(store), client_(new ProviderUsageClient(this)) {
    fetcher_ = [client = client_](const ProviderAccount& account, const QString& key, QObject* context,
                                  std::function<void(ProviderUsageClient::Result)> done) {
        client->fetch(account, key, context, std::move(done));
    };
    qCDebug(lifecycle).noquote() << "ProviderUsageMonitor constructed";
}

ProviderUsageMonitor::~ProviderUsageMonitor() = default;

void ProviderUsageMonitor::start(double seconds) {
    qCDebug(lifecycle).noquote() << "ProviderUsageMonitor start" << seconds;
    // A second start replaces the timer, and the old one's connection goes with it.
    timer_ = std::make_unique<QTimer>();
    timer_->setTimerType(Qt::CoarseTimer);
    // 900 gives 900000 ms; zero or a negative value is raised to 1000 ms, as an interval of 0
    // would fire on every pass of the event loop.
    timer_->setInterval(static_cast<int>(std::max(1.0, seconds) * 1000.0));
    QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { refresh(); });
    timer_->start();
    refresh();
}

void ProviderUsageMonitor::refresh(std::function<void()> done) {
    qCDebug(lifecycle).noquote() << "ProviderUsageMonitor refresh";
    // The keys are read off the main thread (a locked keyring holds the read until it is unlocked);
    // a refresh asked for meanwhile returns at once, as while fetching.
    if (isRefreshing_ || readingKeys_) {
        if (done) done();
        return;
    }
    readingKeys_ = true;
    store_.credentialsLater(this, [this, done = std::move(done)](const UsageSourceStore::Credentials& credentials) {
        // Lowered before fetchWith(), which raises isRefreshing_ itself if there is anything to
        // fetch.
        readingKeys_ = false;
        fetchWith(credentials, done);
    });
}

void ProviderUsageMonitor::fetchWith(const UsageSourceStore::Credentials& credentials, std::function<void()> done) {
    // With no credentials the old figures and errors are dropped, signalling only what really
    // changed; lastRefresh_ stays as it was.
    if (credentials.isEmpty()) {
        if (!snapshots_.isEmpty()) {
            snapshots_.clear();
            emit snapshotsChanged();
        }
        if (!errors_.isEmpty()) {
            errors_.clear();
            emit errorsChanged();
        }
        if (done) done();
        return;
    }
    isRefreshing_ = true;
    emit isRefreshingChanged();

    auto round = std::make_shared<Round>();
    // Set in full before the first fetch starts: counted up inside the loop, a fetcher that
    // answers at once would reach 0 and publish after one account.
    round->pending = credentials.size();
    round->done = std::move(done);
    for (const auto& [account, key] : credentials)
        round->accounts.append(account.id);
    for (const auto& [account, key] : credentials) {
        const QUuid id = account.id;
        fetcher_(account, key, this, [this, round, id](ProviderUsageClient::Result result) {
            round->results.append({id, std::move(result)});
            if (--round->pending == 0) publish(*round);
        });
    }
}

// An account whose fetch failed keeps its earlier snapshot beside its new error, and one no longer
// in the round loses its snapshot. With A, B and C held and a round of A and B where only A
// succeeds, kept goes from [A, B] to [B, new A], is sorted to [new A, B], and errors holds B.
void ProviderUsageMonitor::publish(const Round& round) {
    const QSet<QUuid> fetched(round.accounts.cbegin(), round.accounts.cend());
    QList<ProviderUsageSnapshot> kept;
    for (const ProviderUsageSnapshot& snapshot : std::as_const(snapshots_))
        if (fetched.contains(snapshot.accountID)) kept.append(snapshot);

    QHash<QUuid, QString> errors;
    for (const auto& [id, result] : round.results) {
        if (!result.ok()) {
            errors.insert(id, result.errorText());
            continue;
        }
        kept.removeIf([&id = id](const ProviderUsageSnapshot& s) { return s.accountID == id; });
        kept.append(*result.snapshot);
    }
    const auto position = [&](const ProviderUsageSnapshot& s) { return round.accounts.indexOf(s.accountID); };
    // Results come in any order, so the list order is restored from the round's accounts.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const ProviderUsageSnapshot& a, const ProviderUsageSnapshot& b) {
                         return position(a) < position(b);
                     });

    snapshots_ = std::move(kept);
    emit snapshotsChanged();
    errors_ = std::move(errors);
    emit errorsChanged();
    // Set even when every fetch of the round failed.
    lastRefresh_ = QDateTime::currentDateTime();
    emit lastRefreshChanged();
    // Lowered only after the new state is in place, so a refresh() called from one of the signals
    // above returns at once, while one called from done can start a new round.
    isRefreshing_ = false;
    emit isRefreshingChanged();
    if (round.done) round.done();
}

double ProviderUsageMonitor::todayCost(const QDateTime& now) const {
    const QDateTime dayStart = now.toLocalTime().date().startOfDay();
    double sum = 0;
    for (const ProviderUsageSnapshot& snapshot : snapshots_)
        for (const ProviderUsageBucket& bucket : snapshot.daily)
            if (bucket.start < now && bucket.start.addSecs(86400) > dayStart) sum += bucket.cost;
    return sum;
}

double ProviderUsageMonitor::monthCost(const QDateTime& now) const {
    double sum = 0;
    for (const ProviderUsageSnapshot& snapshot : snapshots_)
        sum += snapshot.monthCost(now);
    return sum;
}

// Summed from the per-model figures, so no date test applies; a snapshot kept after a failed fetch
// still counts.
double ProviderUsageMonitor::totalCost() const {
    double sum = 0;
    for (const ProviderUsageSnapshot& snapshot : snapshots_)
        for (const ProviderModelUsage& model : snapshot.byModel)
            sum += model.cost;
    return sum;
}

} // namespace kestrova::aiusage
