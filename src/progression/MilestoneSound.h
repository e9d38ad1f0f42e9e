#pragma once

#include "progression/ChimePlayer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::progression {

// The short bright chime of a milestone: synthesised in memory, played at most once a second (on the
// monotonic clock, so a wall clock set back cannot silence it), off with the "milestoneSound" setting.
// Main thread only.
class MilestoneSound : public QObject {
    Q_OBJECT
public:
    // Plays through Qt Multimedia.
    explicit MilestoneSound(core::UserDefaults& defaults, QObject* parent = nullptr);
    MilestoneSound(core::UserDefaults& defaults, ChimePlayerFactory factory, QObject* parent = nullptr);
    ~MilestoneSound() override;

    void play();
    // The "milestoneSound" setting; true when it is absent or not a Boolean.
    bool isEnabled() const;
    // The player, built on first use at volume 0.35; none while it cannot be built (the next play
    // tries again).
    ChimePlayer* player();
    std::optional<std::chrono::steady_clock::time_point> lastPlayed() const { return lastPlayed_; }

    // 2,425 samples at 44,100 Hz: a 1,180 Hz tone with its octave, fading fast.
    static QList<qint16> chimeSamples();
    // The complete WAV file of the chime (4,894 bytes).
    static QByteArray chimeData();
    // 16-bit mono samples at 44,100 Hz behind a 44-byte RIFF/WAVE header.
    static QByteArray wavData(const QList<qint16>& samples);

private:
    core::UserDefaults& defaults_;
    ChimePlayerFactory factory_;
    std::unique_ptr<ChimePlayer> player_;
    std::optional<std::chrono::steady_clock::time_point> lastPlayed_;
};

} // namespace kestrova::progression
