#pragma once

#include "core/PlaceholderMonitor.h"

namespace kestrova::disks {

// The drive and volume sampler. Not built yet: a stand-in that samples nothing.
class DriveMonitor : public core::PlaceholderMonitor {
    Q_OBJECT
public:
    explicit DriveMonitor(QObject* parent = nullptr) : PlaceholderMonitor(QStringLiteral("DriveMonitor"), parent) {}
};

} // namespace kestrova::disks
