#pragma once

#include "core/PlaceholderMonitor.h"

namespace kestrova::hardware {

// The temperature and fan sampler. Not built yet: a stand-in that samples nothing.
class SensorsMonitor : public core::PlaceholderMonitor {
    Q_OBJECT
public:
    explicit SensorsMonitor(QObject* parent = nullptr) : PlaceholderMonitor(QStringLiteral("SensorsMonitor"), parent) {}
};

} // namespace kestrova::hardware
