/*
 * Plays a WAV held in memory through an audio sink. create() checks the bytes and the device, then
 * strips the header; restart() rewinds the buffer and lets the sink pull from it.
 */
#include "progression/QtChimePlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace kestrova::progression {

std::unique_ptr<ChimePlayer> QtChimePlayer::create(const QByteArray& wav) {
    constexpr qsizetype header = 44;
    // At least one byte must follow the header. The header's rate and channel fields are not read,
    // so callers must supply the format set below.
    if (wav.size() <= header || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return nullptr;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return nullptr;
    return std::unique_ptr<ChimePlayer>(
        new QtChimePlayer(std::make_unique<QAudioSink>(device, format), wav.mid(header)));
}

QtChimePlayer::QtChimePlayer(std::unique_ptr<QAudioSink> sink, QByteArray pcm)
    : sink_(std::move(sink)), pcm_(std::move(pcm)) {
    // The buffer refers to pcm_ without copying it, so pcm_ must stay unchanged while the buffer
    // is open.
    buffer_.setBuffer(&pcm_);
}

QtChimePlayer::~QtChimePlayer() {
    // Members are destroyed in reverse order, buffer_ before sink_, so the sink must stop reading
    // first.
    if (sink_) sink_->stop();
}

void QtChimePlayer::setVolume(double volume) { sink_->setVolume(volume); }

void QtChimePlayer::prepare() {
    if (!buffer_.isOpen()) buffer_.open(QIODevice::ReadOnly);
}

void QtChimePlayer::restart() {
    // Stopping comes first so that the sink is not reading while the position moves; seek() then
    // needs the open buffer prepare() ensures.
    sink_->stop();
    prepare();
    buffer_.seek(0);
    sink_->start(&buffer_);
}

QAudio::State QtChimePlayer::state() const { return sink_->state(); }
QAudio::Error QtChimePlayer::error() const { return sink_->error(); }

} // namespace kestrova::progression
