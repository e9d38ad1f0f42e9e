#pragma once

#include "core/PlaceholderMonitor.h"

namespace kestrova::network {

// The per-interface counter sampler. Not built yet: a stand-in that samples nothing.
class PacketMonitor : public core::PlaceholderMonitor {
    Q_OBJECT
public:
    explicit PacketMonitor(QObject* parent = nullptr) : PlaceholderMonitor(QStringLiteral("PacketMonitor"), parent) {}
};

} // namespace kestrova::network
