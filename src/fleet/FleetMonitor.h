#pragma once

#include "fleet/FleetSnapshot.h"
#include "platform/ServiceBrowser.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::fleet {

// One computer of the fleet as the poller records it. A value: every change replaces it in the table.
struct FleetMember {
    enum class Reachability { stale, live, discovered };

    QString machineID;  // the last snapshot's machineID; before any answer, the service name
    QString name;       // the service name after a browse merge, the snapshot's name after a poll
    QString host;       // the service name under which it was first recorded
    Reachability reachability = Reachability::discovered;
    QDateTime staleSince;  // set only when stale
    std::optional<FleetSnapshot> snapshot;
    QStringList services;  // labels, no repeats, code-point order
    QDateTime lastSeen;

    QString id() const { return machineID; }
};

// Finds the other computers on the local network by DNS-SD under four service types, polls those that
// offer the fleet service every few seconds with the pairing token, and publishes the sorted member list
// with a few totals. Confined to the main thread.
class FleetMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services own the fleet monitor")
public:
    using FetchDone = std::function<void(std::optional<FleetSnapshot>)>;
    // One fetch of one listed fleet service: resolve it and ask it within the peer client's 3 s.
    using Fetcher =
        std::function<void(const platform::BrowsedService&, const QString& token, QObject* context, FetchDone)>;

    static constexpr double pruneSeconds = 600;
    static constexpr double staleSnapshotSeconds = 30;
    // Peers send the numbers; the tables stay bounded whatever a network lists.
    static constexpr int endpointLimit = 64;
    static constexpr int fetchesAtOnce = 32;
    static constexpr int knownLimit = 256;

    static const QStringList& serviceTypes();
    static QString serviceLabel(const QString& type);

    explicit FleetMonitor(QObject* parent = nullptr);
    ~FleetMonitor() override;

    void start(const QString& token, double seconds);
    void stop();

    const QList<FleetMember>& members() const { return members_; }
    bool isBrowsing() const { return browsing_; }
    std::optional<QString> lastError() const { return lastError_; }
    bool isPolling() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    QList<FleetMember> liveMembers() const;
    double averageCPU() const;
    quint64 pooledMemoryUsed() const;  // saturates at the top of the range
    quint64 pooledMemoryTotal() const;

    // Tests and the namespace harness replace how a peer is fetched.
    void setFetcher(Fetcher fetcher) { fetcher_ = std::move(fetcher); }
    // Runs one poll now, as a timer tick does.
    void poll();
    int endpointCount() const { return static_cast<int>(endpoints_.size()); }
    int knownCount() const { return static_cast<int>(known_.size()); }

    static bool isRecent(const FleetMember& member, const QDateTime& now);
    static FleetMember ageMember(const FleetMember& member, const QDateTime& now);
    static bool memberOrder(const FleetMember& a, const FleetMember& b);

signals:
    void membersChanged();
    void stateChanged();  // isBrowsing or lastError

private:
    struct Endpoint {
        platform::BrowsedService service;
        QDateTime listedAt;
    };
    struct PollRound {
        QString token;
        int remaining = 0;
    };

    void startBrowser(const QString& type);
    void applyBrowseResults(const QList<platform::BrowsedService>& results, const QString& type);
    void reportBrowseFailure(const QString& message);
    void applyFetchResult(const QString& serviceName, const std::optional<FleetSnapshot>& snapshot);
    void publishMembers();
    void pump();
    void capKnown();
    QString entryKeyFor(const QString& serviceName) const;
    void defaultFetch(const platform::BrowsedService& service, const QString& token, QObject* context,
                      FetchDone done);

    QList<FleetMember> members_;
    bool browsing_ = false;
    std::optional<QString> lastError_;
    std::vector<std::unique_ptr<platform::ServiceBrowse>> browsers_;
    QTimer timer_;
    QString token_;
    QHash<QString, FleetMember> known_;
    QHash<QString, Endpoint> endpoints_;
    QHash<QString, QString> answeredAs_;  // service name → the machineID its last answer carried
    Fetcher fetcher_;
    // Names waiting for a free fetch slot, each with the round whose publication waits on it.
    QList<std::pair<QString, std::shared_ptr<PollRound>>> queue_;
    QSet<QString> inFlight_;
};

} // namespace kestrova::fleet
