#pragma once

#include "aiusage/APIProvider.h"
#include "aiusage/AddressResolver.h"
#include "aiusage/LocalInference.h"
#include "core/TimedMonitor.h"
#include "network/NetworkMonitor.h"
#include "platform/SocketSampleSource.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kestrova::aiusage {

// The established connections of one process to one host.
struct APIConnection {
    qint32 pid = 0;
    QString processName;
    QString remote; // host ":" the first connection's port
    QString host;   // the reverse-DNS name, or the numeric address
    std::optional<APIProvider> provider;
    qint64 connectionCount = 1;
    double processRateIn = 0;  // the whole process's rates, as the network monitor measured them
    double processRateOut = 0;
    QString id() const { return QString::number(pid) + QLatin1Char('-') + remote; }
    bool operator==(const APIConnection&) const = default;
};

// Which local processes hold live TCP connections to AI and developer API providers, and which local
// inference servers answer. Runs while the AI usage section is on screen.
class APIFlowMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool showUnrecognised READ showUnrecognised WRITE setShowUnrecognised NOTIFY showUnrecognisedChanged)
public:
    // One established connection to a remote host.
    struct Endpoint {
        qint32 pid = 0;
        QString command;
        QString address; // numeric, without brackets
        QString port;
        bool operator==(const Endpoint&) const = default;
    };

    static constexpr double forwardResolveSeconds = 600;
    static constexpr int hostCacheLimit = 512;
    // A socket sample that has not answered by then ends the listing with an error; its late answer is dropped.
    static constexpr std::chrono::milliseconds listingDeadline{30'000};

    // The connections come from `sockets`, the machine's socket source, sampled off the main thread.
    APIFlowMonitor(network::NetworkMonitor& network, std::shared_ptr<platform::SocketSampleSource> sockets,
                   QObject* parent = nullptr);
    ~APIFlowMonitor() override;

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    const QList<APIConnection>& connections() const { return connections_; }
    const QList<LocalModelServer>& localServers() const { return localServers_; }
    bool isRefreshing() const { return refreshing_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    bool showUnrecognised() const { return showUnrecognised_; }
    void setShowUnrecognised(bool on);
    const QHash<QString, QString>& hostCache() const { return hostCache_; }
    const QHash<QString, APIProvider>& addressProviders() const { return addressProviders_; }

    // One whole refresh; a call while one runs returns at once.
    void refresh();

    // Seams for tests and the screenshot tool: the socket source, the name lookups, the probed servers, the
    // clock of the forward resolution (milliseconds, monotonic).
    void setSocketSource(std::shared_ptr<platform::SocketSampleSource> sockets) { sockets_ = std::move(sockets); }
    void setResolver(std::shared_ptr<AddressResolver> resolver) { resolver_ = std::move(resolver); }
    void setLocalTargets(QList<LocalInference::Target> targets) { localTargets_ = std::move(targets); }
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }
    void setListingDeadline(std::chrono::milliseconds deadline) { listingDeadline_ = deadline; }

    // The field output of `lsof -F pcn`, remotes that are loopback, link-local, private or wildcard left out.
    static QList<Endpoint> parseLsofOutput(const QString& text);
    // The established TCP sockets of a socket sample that a process of ours holds, with the same filter.
    static QList<Endpoint> establishedEndpoints(const platform::SocketSample& sample);
    // "[v6]:port" or "host:port" at the last colon.
    static std::optional<std::pair<QString, QString>> splitHostPort(const QString& text);
    static bool isLocalOrPrivate(const QString& host);
    // Groups per process and host, recognises providers, attaches the process rates and sorts.
    static QList<APIConnection> group(const QList<Endpoint>& endpoints, const QHash<QString, QString>& hostCache,
                                      const QHash<QString, APIProvider>& addressProviders,
                                      const QHash<qint32, std::pair<double, double>>& rates, bool showUnrecognised);
    // AI providers first, then the larger process rate, then the host.
    static void sort(QList<APIConnection>& connections);
    // Past the limit, only the addresses of this listing stay.
    static void shrinkHostCache(QHash<QString, QString>& cache, const QList<Endpoint>& endpoints);

signals:
    void connectionsChanged();
    void localServersChanged();
    void isRefreshingChanged();
    void lastErrorChanged();
    void showUnrecognisedChanged();

private:
    void resolveKnownHostsIfDue(std::function<void()> next);
    void listConnections();
    void finishListing(QList<Endpoint> endpoints);
    void failListing(const QString& reason);
    void publishConnections(QList<APIConnection> connections);
    void setLastError(std::optional<QString> text);
    void stepDone();
    QHash<qint32, std::pair<double, double>> processRates() const;

    QTimer timer_;
    network::NetworkMonitor& network_; // not owned
    std::shared_ptr<platform::SocketSampleSource> sockets_;
    QTimer listingTimer_;
    std::chrono::milliseconds listingDeadline_ = listingDeadline;
    quint64 listingGeneration_ = 0;
    bool sourceBusy_ = false; // a sample call has not returned yet, maybe past its deadline
    std::unique_ptr<QNetworkAccessManager> http_;
    std::shared_ptr<AddressResolver> resolver_;
    QList<LocalInference::Target> localTargets_;
    std::function<qint64()> nowMs_;
    QElapsedTimer monotonic_;

    QList<APIConnection> connections_;
    QList<LocalModelServer> localServers_;
    bool refreshing_ = false;
    int pendingSteps_ = 0;
    std::optional<QString> lastError_;
    bool showUnrecognised_ = false;
    QHash<QString, QString> hostCache_;
    QHash<QString, APIProvider> addressProviders_;
    std::optional<qint64> lastForwardResolveMs_;
    std::optional<QList<LocalModelServer>> probed_; // held until the listing has published
    bool listed_ = false;
};

} // namespace kestrova::aiusage
