/*
 * Plays a short chime, synthesised in memory as a WAV file. play() checks the setting and the time
 * since the last chime, then asks player() for a player, which is built on first use and kept for
 * later calls. The factory can be passed in, so the sound output is replaceable. Where no player
 * can be built, the chime is silently left out.
 */
#include "progression/MilestoneSound.h"

#include "core/LifecycleLog.h"
#include "core/UserDefaults.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "progression/QtChimePlayer.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace kestrova::progression {
using core::lifecycle;

namespace {

// WAV numbers are little-endian, whatever the byte order of the machine.
void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

MilestoneSound::MilestoneSound(core::UserDefaults& defaults, QObject* parent)
    : MilestoneSound(defaults, [](const QByteArray& wav) { return QtChimePlayer::create(wav); }, parent) {}

MilestoneSound::MilestoneSound(core::UserDefaults& defaults, ChimePlayerFactory factory, QObject* parent)
    : QObject(parent), defaults_(defaults), factory_(std::move(factory)) {
    qCDebug(lifecycle).noquote() << "MilestoneSound constructed";
}

MilestoneSound::~MilestoneSound() = default;

bool MilestoneSound::isEnabled() const {
    // A setting that was never stored counts as on.
    return defaults_.boolValue(QStringLiteral("milestoneSound")).value_or(true);
}

void MilestoneSound::play() {
    if (!isEnabled()) return;
    const auto now = platform::port<platform::Clock>().steady();
    // Ignored calls don't move `lastPlayed_`: of calls at 0, 0.6 and 1.2 seconds, the first and
    // third sound. The steady clock keeps this right when the system time is changed.
    if (lastPlayed_ && now - *lastPlayed_ < std::chrono::seconds(1)) return;
    lastPlayed_ = now;
    qCDebug(lifecycle).noquote() << "MilestoneSound play";
    if (ChimePlayer* p = player()) p->restart();
}

ChimePlayer* MilestoneSound::player() {
    if (player_) return player_.get();
    if (!factory_) return nullptr;
    std::unique_ptr<ChimePlayer> made = factory_(chimeData());
    // A failure isn't remembered, so a later play() tries again, for instance once a sound server
    // is running.
    if (!made) return nullptr;
    made->setVolume(0.35);
    made->prepare();
    player_ = std::move(made);
    return player_.get();
}

// 2425 samples at 44100 per second last about 55 ms. The tone is 1180 Hz (7414.16 / 2π) plus a
// weaker octave above, and the envelope has fallen to under 1% by the last sample, so the end
// doesn't click.
QList<qint16> MilestoneSound::chimeSamples() {
    QList<qint16> out;
    out.reserve(2425);
    for (int i = 0; i < 2425; ++i) {
        const double t = i / 44100.0;
        const double envelope = std::exp(-90 * t);
        const double s = (0.7 * std::sin(7414.158662471912 * t) + 0.3 * std::sin(14828.317324943824 * t)) * envelope;
        // Limits the result to ±8000, about a quarter of the 16-bit range.
        const double value = s >= 1 ? 8000 : std::max(s, -1.0) * 8000;
        out.append(static_cast<qint16>(std::trunc(value)));
    }
    return out;
}

QByteArray MilestoneSound::chimeData() { return wavData(chimeSamples()); }

QByteArray MilestoneSound::wavData(const QList<qint16>& samples) {
    const auto dataSize = static_cast<quint32>(samples.size() * 2);
    QByteArray out;
    out.reserve(44 + static_cast<qsizetype>(dataSize));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data: 2425 samples make 4850 data bytes and a value of 4886.
    put32(out, 36 + dataSize);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    put32(out, 16);
    put16(out, 1);     // PCM
    put16(out, 1);     // mono
    put32(out, 44100); // samples per second
    put32(out, 88200); // bytes per second
    put16(out, 2);     // bytes per frame
    put16(out, 16);    // bits per sample
    out.append("data", 4);
    put32(out, dataSize);
    for (qint16 s : samples) put16(out, static_cast<quint16>(s));
    return out;
}

} // namespace kestrova::progression
