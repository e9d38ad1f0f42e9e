#pragma once

#include "core/NetworkProcess.h"
#include "core/TimedMonitor.h"
#include "network/NettopParser.h"
#include "network/NetworkConnection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <optional>

namespace kestrova::platform {
struct SocketSample;
struct SocketSampleResult;
} // namespace kestrova::platform

namespace kestrova::network {

// The per-socket and per-process traffic sampler. Each refresh takes one socket sample off the main
// thread, turns its cumulative byte counters into rates against the sample before, rolls the sockets up
// per process and publishes the lists, two machine-wide rates and their short histories.
class NetworkMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The network monitor is one of the program's services")
    Q_PROPERTY(QList<kestrova::core::NetworkProcess> processes READ processes NOTIFY sampleChanged)
    Q_PROPERTY(double totalRateIn READ totalRateIn NOTIFY sampleChanged)
    Q_PROPERTY(double totalRateOut READ totalRateOut NOTIFY sampleChanged)
    Q_PROPERTY(QList<double> rateInHistory READ rateInHistory NOTIFY sampleChanged)
    Q_PROPERTY(QList<double> rateOutHistory READ rateOutHistory NOTIFY sampleChanged)
    Q_PROPERTY(int establishedCount READ establishedCount NOTIFY sampleChanged)
    Q_PROPERTY(int listeningCount READ listeningCount NOTIFY sampleChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Views read an absent error as undefined.
    Q_PROPERTY(QVariant lastError READ lastErrorVariant NOTIFY lastErrorChanged)
public:
    using Clock = std::chrono::steady_clock;

    // One row's counters and the monotonic time they were read.
    struct Counters {
        quint64 input = 0;
        quint64 output = 0;
        Clock::time_point date;
    };
    using Previous = QHash<QString, Counters>;

    struct Reduction {
        QList<core::NetworkProcess> processes;
        QList<NetworkConnection> connections;
        Previous previous;
        double totalIn = 0; // bytes per second, summed over the process rows
        double totalOut = 0;
    };

    explicit NetworkMonitor(QObject* parent = nullptr);
    ~NetworkMonitor() override;

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // One sample and its publication; a call while one runs is dropped. Ends after the deadline at most.
    void refresh();

    // Rates against `previous`, per-process roll-up, busiest first. Pure; ids are made unique within the
    // sample by "#2", "#3"… on repeated keys, in row order.
    static Reduction reduceRows(const QList<NettopParser::ProcessRow>& processRows,
                                const QList<NettopParser::ConnectionRow>& socketRows, const Previous& previous,
                                Clock::time_point now);
    static Reduction reduce(QStringView text, const Previous& previous, Clock::time_point now);
    static NettopParser::Rows rowsFromSample(const platform::SocketSample& sample);
    // Sockets that sent more than 64 KiB and resent more than 2 % of it, worst first.
    static QList<NetworkConnection> troubled(const QList<NetworkConnection>& connections);

    const QList<core::NetworkProcess>& processes() const { return processes_; }
    const QList<NetworkConnection>& connections() const { return connections_; }
    double totalRateIn() const { return totalRateIn_; }
    double totalRateOut() const { return totalRateOut_; }
    const QList<double>& rateInHistory() const { return rateInHistory_; }
    const QList<double>& rateOutHistory() const { return rateOutHistory_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    const Previous& previous() const { return previous_; }
    QList<NetworkConnection> troubledConnections() const { return troubled(connections_); }
    int establishedCount() const;
    int listeningCount() const;

    QVariant lastErrorVariant() const { return lastError_ ? QVariant(*lastError_) : QVariant(); }

    static constexpr int historyLimit = 60;
    static constexpr std::chrono::milliseconds refreshDeadline{30'000};
    // Tests shorten the deadline; the service keeps the 30 s.
    void setDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

signals:
    void sampleChanged();
    void isLoadingChanged();
    void lastErrorChanged();

private:
    void sampled(quint64 generation, platform::SocketSampleResult result);
    void publish(quint64 generation, Reduction reduction);
    void fail(const QString& message);
    void setLoading(bool on);
    void setLastError(std::optional<QString> error);
    QList<core::NetworkProcess> processes_;
    QList<NetworkConnection> connections_;
    double totalRateIn_ = 0;
    double totalRateOut_ = 0;
    QList<double> rateInHistory_;
    QList<double> rateOutHistory_;
    bool isLoading_ = false;
    std::optional<QString> lastError_;
    Previous previous_;
    QTimer timer_;
    QTimer deadlineTimer_;
    std::chrono::milliseconds deadline_ = refreshDeadline;
    quint64 generation_ = 0; // the refresh whose results may still be published
    bool sourceBusy_ = false; // a sample call has not returned, perhaps past its refresh's deadline
};

} // namespace kestrova::network
