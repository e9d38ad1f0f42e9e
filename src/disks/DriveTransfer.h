#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <optional>

namespace kestrova::disks {

// One sustained transfer of a drive: opened by a busy sample, ended by the third quiet one.
struct DriveTransfer {
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    quint64 bytesRead = 0;
    quint64 bytesWritten = 0;
    double peakBytesPerSecond = 0;
    double seconds = 0;
    bool operator==(const DriveTransfer&) const = default;
};

} // namespace kestrova::disks
