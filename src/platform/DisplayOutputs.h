#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace kestrova::platform {

// One connector of a graphics card as the kernel's DRM layer shows it.
struct DisplayOutput {
    QString connector; // "eDP-1", "HDMI-A-1", … (the card prefix dropped)
    bool connected = false;
    bool enabled = false;
    bool dpmsOff = false;
    QByteArray edid;   // the raw EDID the panel gave; empty when none
};

class DisplayOutputs {
public:
    virtual ~DisplayOutputs() = default;
    virtual QList<DisplayOutput> outputs() = 0;

    static std::shared_ptr<DisplayOutputs> makeDefault();
};

} // namespace kestrova::platform
