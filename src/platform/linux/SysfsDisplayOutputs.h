#pragma once

#include "platform/DisplayOutputs.h"

#include <QString>

namespace kestrova::platform::linux_ {

// The connectors under /sys/class/drm (cardN-<connector>): status, enabled, dpms and edid, all
// world-readable, so no DRM device is opened. The modes come from the X server's RandR (XRandrModes.cpp).
class SysfsDisplayOutputs final : public DisplayOutputs {
public:
    explicit SysfsDisplayOutputs(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    QList<DisplayOutput> outputs() override;
    QList<OutputMode> modes() override;

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
