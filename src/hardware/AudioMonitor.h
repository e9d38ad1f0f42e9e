#pragma once

#include "core/PlaceholderMonitor.h"

#include <QHash>
#include <functional>

namespace kestrova::hardware {

// The audio device and audio-client sampler. Not built yet: a stand-in that samples nothing.
class AudioMonitor : public core::PlaceholderMonitor {
    Q_OBJECT
public:
    explicit AudioMonitor(QObject* parent = nullptr) : PlaceholderMonitor(QStringLiteral("AudioMonitor"), parent) {}

    // Bytes written per second by process, asked for the processes it lists; set by the container.
    std::function<QHash<qint32, double>()> writeRateProvider;
};

} // namespace kestrova::hardware
