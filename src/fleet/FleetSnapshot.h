#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kestrova::fleet {

// This computer's state as handed to a paired peer: who it is, what it runs, one moment's readings.
// A plain value; the JSON key of each field is its name.
struct FleetSnapshot {
    qint64 version = 1;
    QString machineID;
    QString name;
    QString model;
    QString osVersion;
    QString appVersion;
    double uptimeSeconds = 0;
    double cpuPercent = 0;
    quint64 memoryUsedBytes = 0;
    quint64 memoryTotalBytes = 0;
    qint64 memoryPressureLevel = 1;
    quint64 swapUsedBytes = 0;
    quint64 diskUsedBytes = 0;
    quint64 diskTotalBytes = 0;
    // What can still be written on that volume, when the sender says: with it the disk bar fills as df's
    // Use% does (a reserve for root is neither used nor available). Older senders leave it out.
    std::optional<quint64> diskAvailableBytes;
    double networkInBytesPerSecond = 0;
    double networkOutBytesPerSecond = 0;
    std::optional<double> cpuTemperatureCelsius;
    std::optional<qint64> fanRPM;
    std::optional<qint64> batteryPercent;
    std::optional<bool> isCharging;
    qint64 processCount = 0;
    QDateTime capturedAt;
};

// The wire form, written by the server and read by the peer client: one compact JSON object,
// absent optionals left out, byte counts exact over the whole unsigned 64-bit range, `capturedAt` as a
// UTC internet date-time in whole seconds. Encoding fails as a whole (nothing is produced) for a
// non-finite number or an invalid date.
std::optional<QByteArray> encodeFleetSnapshot(const FleetSnapshot& snapshot);

// Strict reading: every required key present with a value of its type, integers that fit, a date without
// a fraction of a second; optionals may be missing or null; unknown keys and surrounding white space are
// allowed. Anything else gives nothing.
std::optional<FleetSnapshot> decodeFleetSnapshot(QByteArrayView bytes);

} // namespace kestrova::fleet
