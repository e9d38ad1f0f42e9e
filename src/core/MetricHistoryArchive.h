#pragma once

#include "core/MetricHistory.h"

#include <QByteArray>
#include <optional>

namespace kestrova::core {

// The content of metric-history.json: processor, memory and GPU load per minute, in percent.
struct MetricHistoryArchive {
    static constexpr qint64 kVersion = 1;

    qint64 version = kVersion;
    MetricHistory cpu;
    MetricHistory memory;
    MetricHistory gpu;

    friend bool operator==(const MetricHistoryArchive&, const MetricHistoryArchive&) = default;

    // Compact JSON with "version", "cpu", "memory" and "gpu" ({"minutes": […], "values": […]}).
    QByteArray encode() const;
    // Fails only when the text is no JSON object. Below the top level it is lenient: a missing or
    // malformed history or list is empty, unequal lists are cut to the shorter, and a missing or
    // non-integer "version" reads as 0.
    static std::optional<MetricHistoryArchive> decode(const QByteArray& bytes);
};

} // namespace kestrova::core
