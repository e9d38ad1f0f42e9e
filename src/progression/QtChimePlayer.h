#pragma once

#include "progression/ChimePlayer.h"

#include <QAudio>
#include <QBuffer>
#include <memory>

class QAudioSink;

namespace kestrova::progression {

// The chime through Qt Multimedia: a QAudioSink on the default output (PulseAudio, or PipeWire through
// its PulseAudio server) reading the samples from memory, so no file is written.
class QtChimePlayer final : public ChimePlayer {
public:
    // None when there is no output device or it cannot take 16-bit mono at 44,100 Hz, or the bytes are
    // not a 44-byte-header PCM WAV.
    static std::unique_ptr<ChimePlayer> create(const QByteArray& wav);
    ~QtChimePlayer() override;

    void setVolume(double volume) override;
    void prepare() override;
    void restart() override;

    QAudio::State state() const;
    QAudio::Error error() const;

private:
    QtChimePlayer(std::unique_ptr<QAudioSink> sink, QByteArray pcm);

    std::unique_ptr<QAudioSink> sink_;
    QByteArray pcm_;
    QBuffer buffer_;
};

} // namespace kestrova::progression
