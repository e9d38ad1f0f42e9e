#pragma once

#include "core/PlaceholderMonitor.h"

namespace kestrova::hardware {

// The display sampler. Not built yet: a stand-in that samples nothing.
class DisplayMonitor : public core::PlaceholderMonitor {
    Q_OBJECT
public:
    explicit DisplayMonitor(QObject* parent = nullptr) : PlaceholderMonitor(QStringLiteral("DisplayMonitor"), parent) {}
};

} // namespace kestrova::hardware
