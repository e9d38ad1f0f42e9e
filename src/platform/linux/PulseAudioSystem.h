#pragma once

#include "platform/AudioSystem.h"

#include <QString>

namespace kestrova::platform::linux_ {

// A snapshot of the sound server over libpulse (PulseAudio, or PipeWire's pulse server): sinks and
// non-monitor sources as devices, sink-inputs and source-outputs merged per process as clients. It never
// starts a server, and gives up on connecting and on each request after 2 s.
class PulseAudioSystem final : public AudioSystem {
public:
    // server: a libpulse server string; empty takes the usual one (PULSE_SERVER, the user's runtime folder).
    explicit PulseAudioSystem(QString server = {}) : server_(std::move(server)) {}
    AudioSnapshot snapshot() override;

    static constexpr int limitMs = 2000;

    // The transport word from a device's properties, driver and active port.
    static QString transportName(const QString& bus, const QString& api, const QString& factory,
                                 const QString& driver, const QString& portName, const QString& portDescription,
                                 const QString& profile);

private:
    QString server_;
};

} // namespace kestrova::platform::linux_
