#pragma once

#include "core/TimedMonitor.h"
#include "network/InterfaceCounters.h"
#include "network/NetworkInterfaceSample.h"
#include "network/PacketTotals.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <deque>
#include <optional>

namespace kestrova::network {

// Per-interface packet, byte, error and drop rates from successive kernel reads, a short history per
// interface and for the machine, the counted interfaces' sums, and a readable name per interface.
// Main thread only.
class PacketMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The packet monitor is one of the program's services")
    Q_PROPERTY(QList<double> packetsInHistory READ packetsInHistory NOTIFY sampleChanged)
    Q_PROPERTY(QList<double> packetsOutHistory READ packetsOutHistory NOTIFY sampleChanged)
    Q_PROPERTY(QVariant lastError READ lastErrorVariant NOTIFY sampleChanged)
    Q_PROPERTY(QStringList excludedNames READ excludedNames NOTIFY sampleChanged)
public:
    explicit PacketMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    const QList<NetworkInterfaceSample>& interfaces() const { return interfaces_; }
    const PacketTotals& totals() const { return totals_; }
    const QList<double>& packetsInHistory() const { return packetsInHistory_; }
    const QList<double>& packetsOutHistory() const { return packetsOutHistory_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    const QStringList& excludedNames() const { return excludedNames_; }
    QVariant lastErrorVariant() const { return lastError_ ? QVariant(*lastError_) : QVariant(); }

    // The kind the monitor gives a record: the kernel's hint, else the BSD name rule.
    static InterfaceKind kindOf(const InterfaceCounters& counters);
    static bool isExcludedKind(InterfaceKind kind);
    static QString fallbackDisplayName(const QString& name, InterfaceKind kind);
    static bool interfaceOrder(const NetworkInterfaceSample& a, const NetworkInterfaceSample& b);
    // Name → display name from the system's network configuration (what its last lookup learnt).
    static QHash<QString, QString> systemDisplayNames();

    static constexpr int historyLimit = 60;
    static constexpr double nameLookupSeconds = 30;
    // Names kept for interfaces no longer present, so a churn of short-lived links cannot grow the table.
    static constexpr int recentNameLimit = 256;
    static inline const QString emptyReadError = QStringLiteral("No network interfaces reported counters.");

    // One synchronous sample; the timer's work, public for tests.
    void sample();

signals:
    void sampleChanged();

private:
    struct Previous {
        InterfaceCounters counters;
        QDateTime date;
    };
    struct History {
        QList<double> input, output;
    };

    void refreshDisplayNames(const QList<InterfaceCounters>& list, const QDateTime& now);
    void refreshLinkSpeeds(const QDateTime& now);
    void rememberName(const QString& name, const QString& displayName);
    void pruneNames(const QList<InterfaceCounters>& present);

    QList<NetworkInterfaceSample> interfaces_;
    PacketTotals totals_ = PacketTotals::zero;
    QList<double> packetsInHistory_, packetsOutHistory_;
    std::optional<QString> lastError_;
    QStringList excludedNames_;

    QHash<QString, History> history_;
    QHash<QString, Previous> previous_;
    QHash<QString, QString> displayNames_;
    std::deque<QString> nameOrder_; // display-name keys, least recently learnt first
    std::optional<QDateTime> lastNameLookup_;
    QHash<QString, quint64> linkSpeeds_;
    std::optional<QDateTime> lastSpeedLookup_;
    QTimer timer_;
};

} // namespace kestrova::network
