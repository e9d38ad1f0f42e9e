/*
 * Checks the milestone chime from its bytes up to a real audio server. The first tests compare the
 * generated WAV with fixed numbers and drive MilestoneSound through a fake player and a fake
 * clock, which shows when a chime is let through, built or retried. The live fixture then starts a
 * private pulseaudio daemon with a null sink and plays through QtChimePlayer, skipping when no
 * daemon can be had. The last test points at a socket nobody serves and expects silence.
 */
#include "progression/MilestoneSound.h"
#include "progression/QtChimePlayer.h"

#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>
#include <csignal>

using namespace kestrova;
using namespace kestrova::progression;

namespace {

// Counts restarts through a reference into the fixture, so the count can be read without going
// through the player, which MilestoneSound owns.
struct FakePlayer final : ChimePlayer {
    explicit FakePlayer(int& restarts) : restarts(restarts) {}
    void setVolume(double v) override { volume = v; }
    void prepare() override { prepared = true; }
    void restart() override { ++restarts; }
    int& restarts;
    double volume = 1;
    bool prepared = false;
};

class MilestoneSoundTest : public ::testing::Test {
protected:
    MilestoneSoundTest()
        : clock_(std::make_shared<platform::fake::FakeClock>()), scoped_(clock_),
          defaults_(dir_.filePath("defaults.json")) {}

    // Hands out a factory that records each build and the bytes it was given, and returns null
    // while failBuilds_ is above zero. It captures the fixture, so a MilestoneSound using it must
    // not outlive the test.
    ChimePlayerFactory factory() {
        return [this](const QByteArray& wav) -> std::unique_ptr<ChimePlayer> {
            ++builds_;
            lastWav_ = wav;
            if (failBuilds_ > 0) {
                --failBuilds_;
                return nullptr;
            }
            auto p = std::make_unique<FakePlayer>(restarts_);
            // Borrowed pointer: ownership leaves with the return, so player_ is good only as long
            // as the sound object keeps its player.
            player_ = p.get();
            return p;
        };
    }

    // Declaration order matters here: defaults_ takes its path from dir_ and scoped_ is built from
    // clock_, so both sources have to be constructed first.
    QTemporaryDir dir_;
    std::shared_ptr<platform::fake::FakeClock> clock_;
    platform::ScopedPort<platform::Clock> scoped_;
    core::UserDefaults defaults_;
    int builds_ = 0, restarts_ = 0, failBuilds_ = 0;
    FakePlayer* player_ = nullptr;
    QByteArray lastWav_;
};

// Reads at any byte offset without checking the length, so a test must assert the size before
// calling it.
quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

} // namespace

TEST(MilestoneChime, IsA4894ByteWav) {
    const QByteArray wav = MilestoneSound::chimeData();
    // 44 header bytes plus 2425 samples of 2 bytes each: 44 + 4850 = 4894.
    ASSERT_EQ(wav.size(), 4894);
    EXPECT_EQ(wav.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4894 - 8 = 4886.
    EXPECT_EQ(u32(wav, 4), 4886u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(wav, 16), 16u);
    EXPECT_EQ(u16(wav, 20), 1);
    EXPECT_EQ(u16(wav, 22), 1);
    EXPECT_EQ(u32(wav, 24), 44100u);
    // Bytes per second for one channel of 16 bits: 44100 * 2 = 88200.
    EXPECT_EQ(u32(wav, 28), 88200u);
    EXPECT_EQ(u16(wav, 32), 2);
    EXPECT_EQ(u16(wav, 34), 16);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(u32(wav, 40), 4850u);

    const QList<qint16> first{0, 1725, 3329, 4708, 5780, 6491, 6819, 6774};
    // Sample i starts at 44 + 2 * i. The cast to qint16 brings back the sign, which the last
    // sample, -47 at byte 4892, depends on.
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(static_cast<qint16>(u16(wav, 44 + 2 * i)), first[i]) << i;
    EXPECT_EQ(static_cast<qint16>(u16(wav, 4892)), -47);
    const QList<qint16> samples = MilestoneSound::chimeSamples();
    EXPECT_EQ(*std::max_element(samples.cbegin(), samples.cend()), 6819);
    EXPECT_EQ(MilestoneSound::wavData({}).size(), 44);
}

TEST_F(MilestoneSoundTest, PlaysAtMostOnceASecondFromTheLastChime) {
    MilestoneSound sound(defaults_, factory());
    EXPECT_EQ(builds_, 0); // nothing is built before the first chime
    sound.play();
    // This call falls 0.4 s after the first chime and is refused. The refusal must not restart the
    // interval, or the call at 1.2 s, only 0.8 s later, would be refused too and restarts_ would
    // stay at 1.
    clock_->advance(0.4);
    sound.play();
    clock_->advance(0.8); // 1.2 s after the first
    sound.play();
    EXPECT_EQ(restarts_, 2);
    EXPECT_EQ(builds_, 1);
    ASSERT_NE(player_, nullptr);
    EXPECT_DOUBLE_EQ(player_->volume, 0.35);
    EXPECT_TRUE(player_->prepared);
    EXPECT_EQ(lastWav_, MilestoneSound::chimeData());

    // A wall clock set back does not hold the chime: the gate counts monotonic time.
    clock_->setNow(clock_->now().addDays(-1));
    // The last chime was at 1.2 s and this makes it 2.2 s, so a gap of exactly one second is
    // already enough.
    clock_->advance(1.0);
    sound.play();
    EXPECT_EQ(restarts_, 3);
}

TEST_F(MilestoneSoundTest, FollowsTheSettingAndRetriesAPlayerThatCouldNotBeBuilt) {
    MilestoneSound sound(defaults_, factory());
    defaults_.setValue("milestoneSound", false);
    EXPECT_FALSE(sound.isEnabled());
    sound.play();
    EXPECT_FALSE(sound.lastPlayed());
    EXPECT_EQ(builds_, 0);

    defaults_.setValue("milestoneSound", "no");
    EXPECT_TRUE(sound.isEnabled()); // only a Boolean turns it off
    defaults_.remove("milestoneSound");
    EXPECT_TRUE(sound.isEnabled());

    failBuilds_ = 1;
    sound.play(); // no device: silence
    EXPECT_EQ(builds_, 1);
    EXPECT_EQ(restarts_, 0);
    // More than a second passes, so the rate limit cannot be what decides the second try.
    clock_->advance(1.5);
    sound.play(); // and the next milestone tries again
    EXPECT_EQ(builds_, 2);
    EXPECT_EQ(restarts_, 1);
}

// The real player over Qt Multimedia. The audio backend connects once per process, and ctest runs each
// test in a process of its own, so each test picks its own server.
class QtChimePlayerLive : public ::testing::Test {
protected:
    // Gives the daemon and pactl a runtime folder and home inside dir_, so a sound server already
    // running for the user is neither used nor disturbed.
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable("pulseaudio");
        if (daemon.isEmpty()) GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(dir_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_RUNTIME_DIR", dir_.path());
        env_.insert("HOME", dir_.path());
        server_ = "unix:" + dir_.filePath("pulse/native");
        env_.insert("PULSE_SERVER", server_);
        daemon_.setProcessEnvironment(env_);
        daemon_.setStandardOutputFile(QProcess::nullDevice());
        daemon_.setStandardErrorFile(QProcess::nullDevice());
        daemon_.start(daemon, {"--daemonize=no", "-n", "--exit-idle-time=-1", "--log-level=error", "-L",
                               "module-native-protocol-unix", "-L", "module-null-sink sink_name=ci"});
        // The socket appearing is the sign that the daemon is ready; the wait ends after 100 * 50
        // ms, about 5 s.
        for (int i = 0; i < 100 && !QFileInfo::exists(dir_.filePath("pulse/native")); ++i) QTest::qWait(50);
        if (!QFileInfo::exists(dir_.filePath("pulse/native"))) GTEST_SKIP() << "pulseaudio did not start here";
        // Set in the test's own process as well, and before the first player is made, because the
        // audio backend connects once and then stays with that server.
        qputenv("PULSE_SERVER", server_.toUtf8());
    }
    // Also runs after a skipped SetUp, when the daemon may not have started, hence the state
    // check. SIGTERM comes first and a hard kill only after 3 s.
    void TearDown() override {
        if (daemon_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(daemon_.processId()), SIGTERM);
            if (!daemon_.waitForFinished(3000)) {
                daemon_.kill();
                daemon_.waitForFinished(3000);
            }
        }
    }
    // Gives an empty array when pactl is absent or prints no JSON, so the caller needs a second
    // sign of playback.
    QJsonArray sinkInputs() {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start("pactl", {"-f", "json", "list", "sink-inputs"});
        p.waitForFinished(5000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString server_;
    QProcess daemon_;
};

TEST_F(QtChimePlayerLive, PlaysIntoANullSink) {
    auto made = QtChimePlayer::create(MilestoneSound::chimeData());
    ASSERT_NE(made, nullptr);
    auto* player = static_cast<QtChimePlayer*>(made.get());
    player->setVolume(0.35);
    player->prepare();
    player->restart();
    bool streamed = false;
    // The chime lasts about 55 ms (2425 / 44100 s), so it is polled every 25 ms for up to a
    // second, and either an active player or a stream seen by the server is enough.
    for (int i = 0; i < 40 && !streamed; ++i) {
        QTest::qWait(25);
        streamed = player->state() == QAudio::ActiveState || !sinkInputs().isEmpty();
    }
    EXPECT_TRUE(streamed);
    EXPECT_EQ(player->error(), QAudio::NoError);
    player->restart(); // while it may still sound: from the start again
    QTest::qWait(200);
    // Only a failure to open the device is ruled out here, since the chime may have run to its end
    // by now.
    EXPECT_NE(player->error(), QAudio::OpenError);
}

TEST(QtChimePlayerWithoutServer, IsSilenceNotACrash) {
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("nobody-here")).toUtf8());
    // No sound server, so no output device: no player, and MilestoneSound tries again next time.
    EXPECT_EQ(QtChimePlayer::create(MilestoneSound::chimeData()), nullptr);
    // The real sound object goes the same way without harm.
    core::UserDefaults defaults(dir.filePath("defaults.json"));
    MilestoneSound sound(defaults);
    sound.play();
    EXPECT_EQ(sound.player(), nullptr);
    // Lets the event loop run while the sound object still exists, so work queued by the failed
    // attempt would show itself here.
    QTest::qWait(100);
    EXPECT_EQ(QtChimePlayer::create(QByteArray("not a wav")), nullptr);
}
