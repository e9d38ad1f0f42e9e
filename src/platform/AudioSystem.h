#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace kestrova::platform {

// One sound device as the sound server describes it. Sinks and sources are separate objects there, so a
// device has channels in one direction only; ids of sources carry the high bit so the two never clash.
struct AudioDeviceReading {
    quint32 id = 0;
    std::optional<QString> name;  // absent when the server gives none
    QString transport;            // "Built-in", "USB", … or "Other"
    quint32 outputChannels = 0;
    quint32 inputChannels = 0;
    double sampleRate = 0;
    quint32 bitDepth = 0;
    bool isRunning = false;
    bool isDefault = false;       // the server's default sink (or source) for its direction
    std::optional<float> volume;  // 1 is the server's normal volume
    bool isMuted = false;
};

// One process using audio: its streams merged. Streams without a process id each stand alone.
struct AudioClientReading {
    quint32 id = 0;
    qint32 pid = 0;
    std::optional<QString> bundleID; // the application id the client announces
    std::optional<QString> appName;  // the application name the client announces
    bool isPlaying = false;
    bool isRecording = false;
};

struct AudioSnapshot {
    QList<AudioDeviceReading> devices;
    QList<AudioClientReading> clients;
};

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    // One blocking snapshot, for a worker thread. Empty when no sound server answers in time.
    virtual AudioSnapshot snapshot() = 0;

    static std::shared_ptr<AudioSystem> makeDefault();
};

} // namespace kestrova::platform
