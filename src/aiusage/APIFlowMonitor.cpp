/*
 * Each refresh lists established remote TCP connections, names and groups them per process and
 * host, and probes local model servers at the same time. Blocking work, meaning socket sampling
 * and address lookups, runs through runOffMain, and its completion callbacks update the caches and
 * published lists. A refresh first renews the known API addresses if they are due, then starts two
 * steps that both end in stepDone; the second to arrive ends the refresh. Failure and timeout
 * paths must reach stepDone too, or refreshing_ would stay set and block later refreshes.
 */
#include "aiusage/APIFlowMonitor.h"

#include "core/LifecycleLog.h"
#include "core/RunOffMain.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <limits>

namespace kestrova::aiusage {
using core::lifecycle;
using core::runOffMain;

namespace {

// "::ffff:192.0.2.1" is the IPv4 peer of a dual-stack socket: filter and recognise it as IPv4.
QString plainAddress(const QString& host) {
    if (host.startsWith(QLatin1String("::ffff:"), Qt::CaseInsensitive)) {
        // The prefix is seven characters long. It is removed only when the rest parses as dotted
        // IPv4; any other tail leaves the host as it was.
        const QString tail = host.mid(7);
        if (APIProvider::parseIPv4(tail)) return tail;
    }
    return host;
}

// An established connection's remote end, unless it is loopback, link-local, private or a wildcard.
std::optional<APIFlowMonitor::Endpoint> remoteEndpoint(qint32 pid, const QString& command, const QString& address,
                                                       const QString& port) {
    // The prefix must go before the check, because isLocalOrPrivate compares text prefixes and
    // would miss a mapped 10. or 192.168. address.
    const QString host = plainAddress(address);
    if (APIFlowMonitor::isLocalOrPrivate(host)) return std::nullopt;
    return APIFlowMonitor::Endpoint{pid, command, host, port};
}

} // namespace

APIFlowMonitor::APIFlowMonitor(network::NetworkMonitor& network, std::shared_ptr<platform::SocketSampleSource> sockets,
                               QObject* parent)
    : QObject(parent), network_(network), sockets_(std::move(sockets)), http_(std::make_unique<QNetworkAccessManager>()),
      resolver_(std::make_shared<SystemAddressResolver>()), localTargets_(LocalInference::defaultTargets()) {
    // The probes go to the loopback address only; a desktop proxy must not see them.
    http_->setProxy(QNetworkProxy::NoProxy);
    monotonic_.start();
    // Monotonic time keeps changes to the wall clock from shortening or stretching the interval
    // between forward lookups.
    nowMs_ = [this] { return monotonic_.elapsed(); };
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    listingTimer_.setSingleShot(true);
    connect(&listingTimer_, &QTimer::timeout, this, [this] {
        // Moving the generation on makes the late answer stale when it finally arrives.
        // sourceBusy_ stays set, since the sample call itself is still running.
        ++listingGeneration_;
        failListing(QStringLiteral("Socket sampling timed out after %1 s.")
                        .arg(std::chrono::duration<double>(listingDeadline_).count()));
    });
    qCDebug(lifecycle).noquote() << "APIFlowMonitor constructed";
}

APIFlowMonitor::~APIFlowMonitor() = default;

// Refreshes at once rather than after the first interval. Later ticks that fall within a running
// refresh are dropped by refresh, not queued.
void APIFlowMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "APIFlowMonitor start" << seconds;
}

// Only ends the ticking; a refresh already under way still runs to its end and publishes.
void APIFlowMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "APIFlowMonitor stop";
}

// Does not regroup the connections already published; the flag is read when a listing is grouped.
void APIFlowMonitor::setShowUnrecognised(bool on) {
    if (showUnrecognised_ == on) return;
    showUnrecognised_ = on;
    emit showUnrecognisedChanged();
}

void APIFlowMonitor::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    emit isRefreshingChanged();
    resolveKnownHostsIfDue([this] {
        // The counter and both results must be reset before either step starts: with the source
        // busy, listConnections fails and calls stepDone before it returns.
        pendingSteps_ = 2;
        listed_ = false;
        probed_.reset();
        listConnections();
        LocalInference::probeAll(*http_, localTargets_, this, [this](QList<LocalModelServer> servers) {
            probed_ = std::move(servers);
            stepDone();
        });
    });
}

// Calls next in either case: directly while the last lookup is recent enough, otherwise from the
// completion callback once the addresses are merged.
void APIFlowMonitor::resolveKnownHostsIfDue(std::function<void()> next) {
    const qint64 now = nowMs_();
    if (lastForwardResolveMs_ && now - *lastForwardResolveMs_ < qint64(forwardResolveSeconds * 1000)) {
        next();
        return;
    }
    // Stamped before resolving, so a slow or failing resolver is not asked again for ten minutes.
    lastForwardResolveMs_ = now;
    std::shared_ptr<AddressResolver> resolver = resolver_;
    runOffMain(
        this,
        [resolver] {
            // The work captures the resolver by shared pointer and fills a local hash, so it
            // touches no member from the worker. If several hosts share an address, the last row
            // wins.
            QHash<QString, APIProvider> found;
            for (const APIProvider::HostRow& row : APIProvider::knownAPIHosts())
                for (const QString& address : resolver->resolveHost(row.host)) found.insert(address, row.provider);
            return found;
        },
        [this, next = std::move(next)](QHash<QString, APIProvider> found) {
            // Results are merged, not swapped in, so a lookup that finds nothing leaves the
            // earlier addresses usable.
            for (auto it = found.cbegin(); it != found.cend(); ++it) addressProviders_.insert(it.key(), it.value());
            next();
        });
}

namespace {

// Its own threads: a sample blocked in the kernel must not hold one of the work pool's.
QThreadPool& listingPool() {
    // The pool is never destroyed, because QThreadPool's destructor waits for its threads and a
    // blocked sample would hold up process exit.
    static QThreadPool* pool = new QThreadPool;
    return *pool;
}

} // namespace

void APIFlowMonitor::listConnections() {
    // Identifies this listing. If it starts as 5 and the deadline moves the counter to 6, the
    // answer carrying 5 no longer matches and is dropped.
    const quint64 generation = ++listingGeneration_;
    if (sourceBusy_) {
        // One sample call at a time: an earlier one that outlived its deadline still holds the source.
        failListing(QStringLiteral("Socket sampling is still waiting for the system to answer an earlier sample."));
        return;
    }
    sourceBusy_ = true;
    listingTimer_.start(listingDeadline_);
    std::shared_ptr<platform::SocketSampleSource> sockets = sockets_;
    runOffMain(
        &listingPool(), this,
        [sockets]() -> std::pair<QList<Endpoint>, std::optional<QString>> {
            const platform::SocketSampleResult result = sockets->sample();
            if (!result.sample)
                return {{}, result.error.isEmpty() ? QStringLiteral("Socket statistics are unavailable.") : result.error};
            return {establishedEndpoints(*result.sample), std::nullopt};
        },
        [this, generation](std::pair<QList<Endpoint>, std::optional<QString>> listing) {
            // Cleared before the generation test, so that a late answer, though discarded, still
            // frees the source for the next refresh.
            sourceBusy_ = false;
            if (generation != listingGeneration_) return; // past its deadline: already published
            listingTimer_.stop();
            if (listing.second) {
                failListing(*listing.second);
                return;
            }
            setLastError(std::nullopt);
            finishListing(std::move(listing.first));
        });
}

// A failure publishes an empty list instead of keeping old rows, and through publishConnections it
// also completes the listing step.
void APIFlowMonitor::failListing(const QString& reason) {
    setLastError(reason);
    publishConnections({});
}

// Looks up names only for addresses missing from the cache, each once, then groups. When all are
// known it groups at once without a worker; otherwise grouping waits until the new names are in
// the cache.
void APIFlowMonitor::finishListing(QList<Endpoint> endpoints) {
    QStringList unnamed;
    QSet<QString> seen;
    for (const Endpoint& e : endpoints)
        if (!hostCache_.contains(e.address) && !seen.contains(e.address)) {
            seen.insert(e.address);
            unnamed.append(e.address);
        }
    const auto group = [this](const QList<Endpoint>& list) {
        // Trimming happens after new names are added and keeps the addresses in this list, so the
        // grouping on the next line still finds their names.
        if (hostCache_.size() > hostCacheLimit) shrinkHostCache(hostCache_, list);
        publishConnections(APIFlowMonitor::group(list, hostCache_, addressProviders_, processRates(), showUnrecognised_));
    };
    if (unnamed.isEmpty()) {
        group(endpoints);
        return;
    }
    std::shared_ptr<AddressResolver> resolver = resolver_;
    runOffMain(
        this,
        [resolver, unnamed] {
            QHash<QString, QString> names;
            // An address without a name is stored under itself, which makes it a cache hit next
            // time and avoids repeating a failed lookup.
            for (const QString& address : unnamed) names.insert(address, resolver->reverseLookup(address).value_or(address));
            return names;
        },
        [this, endpoints = std::move(endpoints), group](QHash<QString, QString> names) {
            for (auto it = names.cbegin(); it != names.cend(); ++it) hostCache_.insert(it.key(), it.value());
            group(endpoints);
        });
}

// Signals only when the list differs, but completes the step either way; an unchanged list must
// still let the refresh finish.
void APIFlowMonitor::publishConnections(QList<APIConnection> connections) {
    if (connections != connections_) {
        connections_ = std::move(connections);
        emit connectionsChanged();
    }
    listed_ = true;
    stepDone();
}

// Runs once per step, taking the count from 2 to 1 and then to 0. Probe results that arrive first
// wait in probed_ until the listing is done.
void APIFlowMonitor::stepDone() {
    if (--pendingSteps_ > 0) return;
    // The listing is published first, then the probe.
    if (probed_ && *probed_ != localServers_) {
        localServers_ = std::move(*probed_);
        emit localServersChanged();
    }
    probed_.reset();
    // Cleared before the signal, so a slot that calls refresh from it can start a new round.
    refreshing_ = false;
    emit isRefreshingChanged();
}

void APIFlowMonitor::setLastError(std::optional<QString> text) {
    if (text == lastError_) return;
    lastError_ = std::move(text);
    emit lastErrorChanged();
}

QHash<qint32, std::pair<double, double>> APIFlowMonitor::processRates() const {
    QHash<qint32, std::pair<double, double>> rates;
    for (const core::NetworkProcess& p : network_.processes()) {
        if (!p.pid) continue;
        // A process identifier beyond 32 bits is no process a socket listing names.
        if (*p.pid < std::numeric_limits<qint32>::min() || *p.pid > std::numeric_limits<qint32>::max()) continue;
        rates.insert(qint32(*p.pid), {p.rateIn, p.rateOut});
    }
    return rates;
}

// Splits at the last colon, so host:443 gives host and 443. A bracketed form such as [::1]:443
// gives ::1 without its brackets, and it is rejected if no colon follows the closing bracket. The
// port is returned as text and is not checked.
std::optional<std::pair<QString, QString>> APIFlowMonitor::splitHostPort(const QString& text) {
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = text.mid(close + 1);
            if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
            return std::pair{text.mid(1, close - 1), rest.mid(1)};
        }
    }
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    return std::pair{text.left(colon), text.mid(colon + 1)};
}

bool APIFlowMonitor::isLocalOrPrivate(const QString& host) {
    if (host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1")) return true;
    if (host.startsWith(QLatin1String("fe80:"), Qt::CaseInsensitive) || host.startsWith(QLatin1String("169.254.")))
        return true;
    if (host.startsWith(QLatin1String("10.")) || host.startsWith(QLatin1String("192.168."))) return true;
    if (host.startsWith(QLatin1String("172."))) {
        const qsizetype dot = host.indexOf(QLatin1Char('.'), 4);
        bool ok = false;
        const int second = host.mid(4, dot < 0 ? -1 : dot - 4).toInt(&ok);
        if (ok && dot > 0 && second >= 16 && second <= 31) return true;
    }
    return host.startsWith(QLatin1Char('*'));
}

// Reads one field per line, tagged by its first character. The p and c lines set the process and
// command that apply to the n lines after them, so order matters: p42, then c and a name, then
// each n line gives an endpoint of process 42.
QList<APIFlowMonitor::Endpoint> APIFlowMonitor::parseLsofOutput(const QString& text) {
    QList<Endpoint> out;
    qint32 pid = 0;
    bool pidUsable = true;
    QString command;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QChar tag = line.at(0);
        const QString value = line.mid(1);
        if (tag == QLatin1Char('p')) {
            bool ok = false;
            const qint64 number = value.toLongLong(&ok, 10);
            // Each process starts without a name, so one that has no c line does not inherit the
            // previous command.
            command.clear();
            // Not a number reads as 0; a number outside 32 bits names no process: its lines are skipped.
            pidUsable = !ok || (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max());
            pid = ok && pidUsable ? qint32(number) : 0;
        } else if (tag == QLatin1Char('c')) {
            command = value;
        } else if (tag == QLatin1Char('n')) {
            if (!pidUsable) continue;
            const qsizetype arrow = value.indexOf(QLatin1String("->"));
            // Without an arrow the line names no remote end, as with a listening socket.
            if (arrow < 0) continue;
            const auto split = splitHostPort(value.mid(arrow + 2));
            if (!split) continue;
            if (auto endpoint = remoteEndpoint(pid, command, split->first, split->second)) out.append(*endpoint);
        }
    }
    return out;
}

// Called on the listing thread, so it works only from the sample it is given and reads no monitor
// state.
QList<APIFlowMonitor::Endpoint> APIFlowMonitor::establishedEndpoints(const platform::SocketSample& sample) {
    QList<Endpoint> out;
    for (const platform::SocketSample::Socket& s : sample.sockets) {
        // Pid 0 stands for other users' sockets and closed ones, which no process of ours holds.
        if (s.proto != platform::SocketSample::Protocol::tcp || s.state != platform::SocketSample::State::established ||
            s.pid == 0 || !s.remote.port)
            continue;
        if (auto endpoint = remoteEndpoint(s.pid, s.processName, s.remote.host, QString::number(*s.remote.port)))
            out.append(*endpoint);
    }
    return out;
}

// Makes one row per process and host. The provider is sought by host name first, then among the
// forward-resolved addresses, then by the address itself. Endpoints with no provider are dropped
// unless showUnrecognised is set.
QList<APIConnection> APIFlowMonitor::group(const QList<Endpoint>& endpoints, const QHash<QString, QString>& hostCache,
                                           const QHash<QString, APIProvider>& addressProviders,
                                           const QHash<qint32, std::pair<double, double>>& rates,
                                           bool showUnrecognised) {
    QList<APIConnection> groups;
    QHash<QString, qsizetype> index;
    for (const Endpoint& e : endpoints) {
        const QString host = hostCache.value(e.address, e.address);
        std::optional<APIProvider> provider = APIProvider::forHost(host);
        if (!provider && addressProviders.contains(e.address)) provider = addressProviders.value(e.address);
        if (!provider) provider = APIProvider::forAddress(e.address);
        if (!showUnrecognised && !provider) continue;
        // The port is not in the key: two sockets of process 42 to one host on ports 443 and 8443
        // make one row with a count of 2, labelled with the port seen first.
        const QString key = QString::number(e.pid) + QLatin1Char('-') + host;
        const auto rate = rates.value(e.pid, {0.0, 0.0});
        if (auto it = index.constFind(key); it != index.cend()) {
            APIConnection& g = groups[*it];
            g.host = host;
            g.provider = provider;
            // The rate belongs to the whole process, so it is assigned, not added up. A process
            // connected to three hosts shows the same figures on all three rows.
            g.processRateIn = rate.first;
            g.processRateOut = rate.second;
            g.connectionCount += 1;
            continue;
        }
        index.insert(key, groups.size());
        groups.append({e.pid, e.command, host + QLatin1Char(':') + e.port, host, provider, 1, rate.first, rate.second});
    }
    sort(groups);
    return groups;
}

// AI providers come first, then the higher combined rate, then the host name. Rows equal in all
// three keep their order from the listing.
void APIFlowMonitor::sort(QList<APIConnection>& connections) {
    std::stable_sort(connections.begin(), connections.end(), [](const APIConnection& a, const APIConnection& b) {
        const bool aiA = a.provider && a.provider->isAI, aiB = b.provider && b.provider->isAI;
        if (aiA != aiB) return aiA;
        const double sumA = a.processRateIn + a.processRateOut, sumB = b.processRateIn + b.processRateOut;
        if (sumA != sumB) return sumA > sumB;
        return a.host < b.host;
    });
}

// Once over the limit, drops every address absent from the current endpoints. The cache can stay
// above the limit if the current listing alone has more addresses than that.
void APIFlowMonitor::shrinkHostCache(QHash<QString, QString>& cache, const QList<Endpoint>& endpoints) {
    if (cache.size() <= hostCacheLimit) return;
    QSet<QString> seen;
    for (const Endpoint& e : endpoints) seen.insert(e.address);
    for (auto it = cache.begin(); it != cache.end();) {
        if (seen.contains(it.key())) ++it;
        else it = cache.erase(it);
    }
}

} // namespace kestrova::aiusage
