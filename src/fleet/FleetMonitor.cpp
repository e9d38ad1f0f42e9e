/*
 * Browses DNS-SD for peers, polls those of the fleet's own type for snapshots and publishes one
 * sorted member list. Browse results fill endpoints_ (whom to ask) and known_ (what is known of
 * each computer). Each timer tick runs poll(), which queues endpoints for pump(), and the answers
 * go through applyFetchResult() back into known_. publishMembers() then prunes and ages known_
 * into members_, the copy that the totals read. An entry in known_ is keyed by service name until
 * a snapshot brings its machineID, so lookups go through entryKeyFor().
 */
#include "fleet/FleetMonitor.h"

#include "core/LifecycleLog.h"
#include "fleet/PeerClient.h"
#include "platform/Clock.h"
#include "platform/HostInfo.h"
#include "platform/Port.h"

#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace kestrova::fleet {
using core::lifecycle;

namespace {

// The same string as fleetServiceType in FleetBroadcaster.h. Only services of this type become
// endpoints to poll; the other types just add a label to a member.
const QString ownType = QStringLiteral("_kestrova._tcp");
const QString ownLabel = QStringLiteral("Kestrova");

QDateTime now() { return platform::port<platform::Clock>().now(); }

// Plain code-point order; QStringList::sort is already that for case-sensitive compares.
QStringList withLabel(QStringList services, const QString& label) {
    // A service that is listed again, or found by both browse and fetch, keeps a single label.
    if (!services.contains(label)) services.append(label);
    std::sort(services.begin(), services.end());
    return services;
}

// The test subtracts from the maximum instead of adding first, because a + b could already have
// wrapped. With a at maximum - 1 and b = 2, 2 > 1 holds and the result stays at the maximum.
quint64 saturatingAdd(quint64 a, quint64 b) {
    return b > std::numeric_limits<quint64>::max() - a ? std::numeric_limits<quint64>::max() : a + b;
}

} // namespace

const QStringList& FleetMonitor::serviceTypes() {
    static const QStringList types{ownType, QStringLiteral("_ssh._tcp"), QStringLiteral("_smb._tcp"),
                                   QStringLiteral("_rfb._tcp")};
    return types;
}

// A type without a label of its own is returned unchanged, so it still shows up as a service.
QString FleetMonitor::serviceLabel(const QString& type) {
    if (type == ownType) return ownLabel;
    if (type == QLatin1String("_ssh._tcp")) return QStringLiteral("SSH");
    if (type == QLatin1String("_smb._tcp")) return QStringLiteral("File Sharing");
    if (type == QLatin1String("_rfb._tcp")) return QStringLiteral("Screen Sharing");
    return type;
}

FleetMonitor::FleetMonitor(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &FleetMonitor::poll);
    // pump() asks peers only through fetcher_, which starts out as defaultFetch(). Whatever stands
    // here must call done exactly once, since the round's count and the in-flight mark are settled
    // there.
    fetcher_ = [this](const platform::BrowsedService& service, const QString& token, QObject* context,
                      FetchDone done) { defaultFetch(service, token, context, std::move(done)); };
    qCDebug(lifecycle).noquote() << "FleetMonitor constructed";
}

FleetMonitor::~FleetMonitor() = default;

// Stopping first keeps a second start from adding a second set of browsers. With an empty token
// the browsing still runs, but poll() returns at once and no peer is asked. Fractions of a second
// count: 2.5 gives a 2500 ms timer.
void FleetMonitor::start(const QString& token, double seconds) {
    stop();
    token_ = token;
    browsing_ = true;
    for (const QString& type : serviceTypes()) startBrowser(type);
    timer_.start(static_cast<int>(seconds * 1000.0));
    emit stateChanged();
    // The first poll does not wait for the timer.
    QTimer::singleShot(0, this, &FleetMonitor::poll);
    qCDebug(lifecycle).noquote() << "FleetMonitor start" << seconds;
}

// Leaves known_, endpoints_ and members_ as they are, so the last published list stays readable.
// stateChanged is emitted only if browsing was on, which keeps the call from start() quiet on a
// first run.
void FleetMonitor::stop() {
    timer_.stop();
    browsers_.clear();
    const bool changed = browsing_;
    browsing_ = false;
    if (changed) emit stateChanged();
    qCDebug(lifecycle).noquote() << "FleetMonitor stop";
}

void FleetMonitor::startBrowser(const QString& type) {
    // The callbacks can outlive this object, so they hold a QPointer, which turns null on
    // destruction, instead of a bare this.
    QPointer<FleetMonitor> self = this;
    browsers_.push_back(platform::port<platform::ServiceBrowser>().browse(
        type,
        [self, type](const QList<platform::BrowsedService>& results) {
            if (self) self->applyBrowseResults(results, type);
        },
        [self](const QString& message) {
            if (self) self->reportBrowseFailure(message);
        }));
}

// Once a snapshot has arrived, the entry sits under its machineID: a peer listed as "desk" that
// answers as "m1" moves from key "desk" to "m1". Searching by name finds it there on the next
// listing, where a direct lookup of "desk" would start a duplicate. An unknown name becomes its
// own key.
QString FleetMonitor::entryKeyFor(const QString& serviceName) const {
    for (auto it = known_.cbegin(); it != known_.cend(); ++it)
        if (it->name == serviceName) return it.key();
    return serviceName;
}

void FleetMonitor::applyBrowseResults(const QList<platform::BrowsedService>& results, const QString& type) {
    // A browse that delivers again means the daemon is (back) up: the failure text has served its purpose.
    if (lastError_) {
        lastError_.reset();
        emit stateChanged();
    }
    const bool own = type == ownType;
    const QString label = serviceLabel(type);
    const QDateTime at = now();
    for (const platform::BrowsedService& result : results) {
        // This computer's own advertisements: flagged by the daemon, or under this computer's name.
        if (result.local) continue;
        const std::optional<QString> computer = platform::port<platform::HostInfo>().computerName();
        if (computer && !computer->isEmpty() && *computer == result.name) continue;
        if (own) {
            endpoints_.insert(result.name, Endpoint{result, at});
            // Each insert adds at most one endpoint, so removing the one listed longest ago
            // restores the limit.
            if (endpoints_.size() > endpointLimit) {
                auto oldest = endpoints_.begin();
                for (auto it = endpoints_.begin(); it != endpoints_.end(); ++it)
                    if (it->listedAt < oldest->listedAt) oldest = it;
                // Has to come before the erase, which invalidates the iterator that supplies the
                // key.
                answeredAs_.remove(oldest.key());
                endpoints_.erase(oldest);
            }
        }
        const QString key = entryKeyFor(result.name);
        const auto existing = known_.constFind(key);
        const bool has = existing != known_.cend();
        FleetMember member;
        // Until a snapshot names the machine, the service name stands in for its id. A known entry
        // keeps its reachability and snapshot, so being listed again neither revives a stale peer
        // nor demotes a live one.
        member.machineID = has ? existing->machineID : result.name;
        member.name = result.name;
        member.host = has ? existing->host : result.name;
        member.reachability = has ? existing->reachability : FleetMember::Reachability::discovered;
        member.staleSince = has ? existing->staleSince : QDateTime();
        member.snapshot = has ? existing->snapshot : std::nullopt;
        member.services = withLabel(has ? existing->services : QStringList(), label);
        // A listing renews this as an answer does, so pruning counts from whichever came last.
        member.lastSeen = at;
        known_.insert(key, member);
        capKnown();
    }
    publishMembers();
}

void FleetMonitor::reportBrowseFailure(const QString& message) {
    lastError_ = QStringLiteral("DNS-SD browse failed: ") + message;
    emit stateChanged();
}

// Evicts by lastSeen alone, whatever the reachability. Callers must not use iterators into known_
// afterwards.
void FleetMonitor::capKnown() {
    while (known_.size() > knownLimit) {
        auto oldest = known_.begin();
        for (auto it = known_.begin(); it != known_.end(); ++it)
            if (it->lastSeen < oldest->lastSeen) oldest = it;
        known_.erase(oldest);
    }
}

void FleetMonitor::poll() {
    if (token_.isEmpty()) return;
    // All fetches queued by this poll share one round, and the last to finish publishes once for
    // all. With three endpoints of which one is still in flight, remaining starts at 2. The round
    // also carries the token its fetches use.
    auto round = std::make_shared<PollRound>();
    round->token = token_;
    for (auto it = endpoints_.cbegin(); it != endpoints_.cend(); ++it) {
        // One fetch per endpoint at a time: a peer still answering the last poll is not asked again.
        if (inFlight_.contains(it.key())) continue;
        if (std::any_of(queue_.cbegin(), queue_.cend(), [&](const auto& q) { return q.first == it.key(); }))
            continue;
        queue_.append({it.key(), round});
        ++round->remaining;
    }
    // Nothing new to ask, yet time has passed: publishing still prunes and ages the members.
    if (round->remaining == 0) {
        publishMembers();
        return;
    }
    pump();
}

// Keeps at most fetchesAtOnce requests open; each one that finishes calls back in here to start
// the next.
void FleetMonitor::pump() {
    while (inFlight_.size() < fetchesAtOnce && !queue_.isEmpty()) {
        auto [name, round] = queue_.takeFirst();
        const auto endpoint = endpoints_.constFind(name);
        if (endpoint == endpoints_.cend()) {
            // Dropped by the endpoint cap while it waited.
            if (--round->remaining == 0) publishMembers();
            continue;
        }
        // Marked before the fetch starts, because a fetcher may call done at once, and that
        // removes the mark and re-enters pump().
        inFlight_.insert(name);
        QPointer<FleetMonitor> self = this;
        fetcher_(endpoint->service, round->token, this,
                 [self, name, round](std::optional<FleetSnapshot> snapshot) {
                     if (!self) return;
                     // Freed before the nested pump() below, which needs the open place.
                     self->inFlight_.remove(name);
                     self->applyFetchResult(name, snapshot);
                     if (--round->remaining == 0) self->publishMembers();
                     self->pump();
                 });
    }
}

void FleetMonitor::applyFetchResult(const QString& serviceName, const std::optional<FleetSnapshot>& snapshot) {
    QString key = entryKeyFor(serviceName);
    // A peer whose advertised name is not the name in its snapshot (the daemon renamed it after a collision,
    // "Name #2") is found by name under neither: the endpoint remembers whom it last reached, so that
    // peer still turns stale when it stops answering.
    if (!known_.contains(key))
        if (const auto it = answeredAs_.constFind(serviceName); it != answeredAs_.cend() && known_.contains(*it))
            key = *it;
    const auto existing = known_.constFind(key);
    const bool has = existing != known_.cend();
    if (!snapshot) {
        // Only a live member turns stale. One merely discovered stays so, and one already stale
        // keeps its first staleSince. lastSeen is not renewed by a failure.
        if (has && existing->reachability == FleetMember::Reachability::live) {
            FleetMember stale = *existing;
            stale.reachability = FleetMember::Reachability::stale;
            stale.staleSince = now();
            known_.insert(key, stale);
        }
        return;
    }
    FleetMember member;
    member.machineID = snapshot->machineID;
    member.name = snapshot->name;
    member.host = has ? existing->host : serviceName;
    member.reachability = FleetMember::Reachability::live;
    member.snapshot = snapshot;
    member.services = withLabel(has ? existing->services : QStringList(), ownLabel);
    member.lastSeen = now();
    // Only the endpoint that reached a machine last speaks for it: one that answered for it once and is
    // gone now (a renamed computer's old name, a peer that answered with another's identity) must not
    // turn it stale on every poll while it answers here.
    answeredAs_.removeIf([&](const auto& entry) { return entry.value() == snapshot->machineID; });
    answeredAs_.insert(serviceName, snapshot->machineID);
    // The entry moves from its provisional key to the machineID. This must follow the building of
    // member, since removing the entry invalidates existing.
    if (key != snapshot->machineID) known_.remove(key);
    known_.insert(snapshot->machineID, member);
    capKnown();
}

// The bound is exclusive: a member last seen exactly pruneSeconds ago is dropped.
bool FleetMonitor::isRecent(const FleetMember& member, const QDateTime& at) {
    return member.lastSeen.msecsTo(at) < static_cast<qint64>(pruneSeconds * 1000);
}

// Judges a live member by its snapshot's own capture time, so a peer that keeps answering with old
// data shows as stale. An age of exactly staleSnapshotSeconds still counts as live. Only the
// returned copy changes; the entry in known_ stays live.
FleetMember FleetMonitor::ageMember(const FleetMember& member, const QDateTime& at) {
    if (member.reachability != FleetMember::Reachability::live || !member.snapshot) return member;
    const QDateTime captured = member.snapshot->capturedAt;
    if (captured.msecsTo(at) <= static_cast<qint64>(staleSnapshotSeconds * 1000)) return member;
    FleetMember aged = member;
    aged.reachability = FleetMember::Reachability::stale;
    aged.staleSince = captured;
    return aged;
}

// Live members come first, then names without regard to case. Equal names compare false both ways,
// as a strict weak ordering requires, and the stable sort leaves them in the order of known_.
bool FleetMonitor::memberOrder(const FleetMember& a, const FleetMember& b) {
    const bool aLive = a.reachability == FleetMember::Reachability::live;
    const bool bLive = b.reachability == FleetMember::Reachability::live;
    if (aLive != bLive) return aLive;
    // Code-point order of the lower-cased names, not the locale's.
    return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive) < 0;
}

void FleetMonitor::publishMembers() {
    // One time for the whole pass, so all members are pruned and aged against the same instant.
    const QDateTime at = now();
    for (auto it = known_.begin(); it != known_.end();) {
        if (isRecent(*it, at))
            ++it;
        else
            it = known_.erase(it);
    }
    QList<FleetMember> list;
    list.reserve(known_.size());
    for (const FleetMember& member : std::as_const(known_)) list.append(ageMember(member, at));
    std::stable_sort(list.begin(), list.end(), &FleetMonitor::memberOrder);
    members_ = std::move(list);
    emit membersChanged();
}

QList<FleetMember> FleetMonitor::liveMembers() const {
    QList<FleetMember> live;
    for (const FleetMember& member : members_)
        if (member.reachability == FleetMember::Reachability::live) live.append(member);
    return live;
}

// Reads the published list, so members aged to stale are left out. Live members at 20 and 40
// percent give 30; with none the result is 0, not a division by zero.
double FleetMonitor::averageCPU() const {
    double sum = 0;
    int count = 0;
    for (const FleetMember& member : members_)
        if (member.reachability == FleetMember::Reachability::live && member.snapshot) {
            sum += member.snapshot->cpuPercent;
            ++count;
        }
    return count ? sum / count : 0;
}

quint64 FleetMonitor::pooledMemoryUsed() const {
    quint64 sum = 0;
    for (const FleetMember& member : members_)
        if (member.reachability == FleetMember::Reachability::live && member.snapshot)
            sum = saturatingAdd(sum, member.snapshot->memoryUsedBytes);
    return sum;
}

quint64 FleetMonitor::pooledMemoryTotal() const {
    quint64 sum = 0;
    for (const FleetMember& member : members_)
        if (member.reachability == FleetMember::Reachability::live && member.snapshot)
            sum = saturatingAdd(sum, member.snapshot->memoryTotalBytes);
    return sum;
}

void FleetMonitor::defaultFetch(const platform::BrowsedService& service, const QString& token, QObject* context,
                                FetchDone done) {
    // Resolving and asking share the peer client's one deadline.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QObject> guard = context;
    platform::port<platform::ServiceResolver>().resolve(
        service, PeerClient::deadlineMillis, context,
        [guard, token, clock, done = std::move(done)](std::optional<platform::ResolvedService> resolved) mutable {
            // What resolving used up is taken off the request's time: after 1200 ms, the fetch
            // gets deadlineMillis - 1200.
            const int left = PeerClient::deadlineMillis - static_cast<int>(clock->elapsed());
            if (!resolved || left <= 0 || !guard) {
                // Failure is reported through done as well, or the endpoint would stay in flight
                // and its round would never publish.
                done(std::nullopt);
                return;
            }
            PeerClient::fetch(resolved->address, resolved->port, token, guard, std::move(done), left);
        });
}

} // namespace kestrova::fleet
