#pragma once

#include "core/PlaceholderMonitor.h"

namespace kestrova::network {

// The per-process network sampler. Not built yet: a stand-in that samples nothing.
class NetworkMonitor : public core::PlaceholderMonitor {
    Q_OBJECT
public:
    explicit NetworkMonitor(QObject* parent = nullptr) : PlaceholderMonitor(QStringLiteral("NetworkMonitor"), parent) {}
};

} // namespace kestrova::network
