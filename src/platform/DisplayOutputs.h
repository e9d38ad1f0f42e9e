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

// The mode an output of the X server scans out, as RandR gives it.
struct OutputMode {
    QString output;       // RandR's output name, as the window system names the screen ("HDMI-1")
    double refreshHz = 0; // from the mode's dot clock and totals; 0 when the server gives none of them
    bool operator==(const OutputMode&) const = default;
};

// A mode's refresh rate from its timings (dot clock in Hz, the horizontal and vertical totals and the
// RandR mode flags), 0 when the clock or either total is 0: the server does not know the rate.
double modeRefreshHz(quint32 dotClock, quint32 htotal, quint32 vtotal, quint32 flags);

class DisplayOutputs {
public:
    virtual ~DisplayOutputs() = default;
    virtual QList<DisplayOutput> outputs() = 0;
    // The active outputs' modes from the X server's RandR; empty without an X server or RandR, and then
    // the window system's own rates stand.
    virtual QList<OutputMode> modes() { return {}; }

    static std::shared_ptr<DisplayOutputs> makeDefault();
};

} // namespace kestrova::platform
