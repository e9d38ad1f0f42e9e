#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

namespace kestrova::progression {

// A player built from the bytes of a WAV file. Playing returns at once; the sound runs on the audio
// system's own threads.
class ChimePlayer {
public:
    virtual ~ChimePlayer() = default;
    virtual void setVolume(double volume) = 0;
    virtual void prepare() = 0;
    // From the beginning, also while it is still sounding.
    virtual void restart() = 0;
};

// Builds a player from WAV bytes; none when the system cannot (no audio device, no sound server).
using ChimePlayerFactory = std::function<std::unique_ptr<ChimePlayer>(const QByteArray& wav)>;

} // namespace kestrova::progression
