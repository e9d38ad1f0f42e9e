#pragma once

#include "core/Tint.h"
#include "core/ProcessSample.h"
#include "core/ResourceSnapshot.h"
#include "core/SensorReading.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::menubar {

// What the popover's stat rows read of the monitors, as plain values.
struct StatRowInputs {
    core::ResourceSnapshot snapshot;
    QList<core::ProcessSample> processes;
    QList<core::ProcessSample> busiest;
    double rateIn = 0;
    double rateOut = 0;
    QList<double> rateInHistory;
    QStringList networkProcessNames; // the network monitor's order: busiest first
    double packetsIn = 0;
    double packetsOut = 0;
    // What the cache cleaner last found, a cache nested in another listed one counted once; none before a scan
    // or when it found nothing.
    std::optional<quint64> cacheReclaimableBytes;
    double todayCost = 0;
    double weekCost = 0;
    qint64 todayTokens = 0;
    qint64 allTimeTurns = 0;
    qint64 recentTurns = 0;
    bool hasProviderSnapshots = false;
    double providerTotalCost = 0;
    QList<core::SensorReading> temperatures;
    QList<std::optional<double>> fanRPMs;
    QString temperatureUnit = QStringLiteral("C");
};

// One row: its symbol and colour, texts, the gauge filling (no gauge when absent), the sparkline's samples
// and the dashboard section a click opens.
struct StatRow {
    QString icon;
    core::Tint tint = core::Tint::blue;
    QString title;
    QString value;
    QString detail;
    std::optional<QString> caption;
    std::optional<double> fraction;
    QList<double> history;
    QString section;
};

double memoryPercent(const core::ResourceSnapshot& snapshot);
double diskPercent(const core::ResourceSnapshot& snapshot);
quint64 diskFreeBytes(const core::ResourceSnapshot& snapshot);
// The earliest of equal entries wins.
std::optional<core::ProcessSample> largestProcess(const QList<core::ProcessSample>& processes);
std::optional<core::SensorReading> hottestSensor(const QList<core::SensorReading>& temperatures);
bool showsAISpend(const StatRowInputs& inputs);
QString aiSpendCaption(const StatRowInputs& inputs);
QString fanSummary(const QList<std::optional<double>>& fanRPMs);
QString percentText(double percent); // "12.3%"

// CPU, Memory, Disk, Network, AI Spend (only while there is AI usage), Sensors.
QList<StatRow> statRows(const StatRowInputs& inputs);

} // namespace kestrova::menubar
