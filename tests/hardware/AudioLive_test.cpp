/*
 * Runs the audio monitor against a real PulseAudio daemon and compares what it publishes with what
 * pactl prints. A test starts its clients on the daemon's socket, lets the monitor do a pass, then
 * asks pactl the same questions. Passes finish asynchronously, so devices() and processes() are
 * read only after processesChanged has arrived. The environment in env_ goes to child processes
 * alone; the readers get the socket address as an argument. Where the tools are absent or the
 * daemon does not come up, tests are skipped rather than failed.
 */
#include "hardware/AudioMonitor.h"
#include "hardware/StreamsPageModel.h"
#include "platform/linux/ProcOpenFiles.h"
#include "platform/linux/PulseAudioSystem.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

using namespace kestrova;
using hardware::AudioMonitor;

namespace {

// A PulseAudio of the test's own, in a runtime folder of its own, with a null sink "ci" and a null
// source "mic"; the test's players and recorders reach it through its socket.
class AudioLive : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        // pactl is needed as well as the daemon, because the expected values come from it. A skip
        // in SetUp also keeps the test body from running, but TearDown still runs.
        if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            GTEST_SKIP() << "pulseaudio and pulseaudio-utils are not installed";
        env_ = QProcessEnvironment::systemEnvironment();
        // The daemon puts its socket at pulse/native below this folder, which is the path server_
        // names. HOME moves too, so that the user's own PulseAudio settings and cookie play no
        // part.
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env_.insert(QStringLiteral("HOME"), dir_.path());
        env_.remove(QStringLiteral("PULSE_SERVER"));
        server_ = QStringLiteral("unix:") + dir_.filePath(QStringLiteral("pulse/native"));
        env_.insert(QStringLiteral("PULSE_SERVER"), server_);
        daemon_.setProcessEnvironment(env_);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.setStandardOutputFile(QProcess::nullDevice());
        // With -n the default script is not read, so the only devices are the two loaded here.
        // Without --exit-idle-time=-1 the daemon could quit between clients, and with
        // --daemonize=no it stays our direct child, so processId() is the pid that the signals
        // below must reach.
        daemon_.start(daemon, {"--daemonize=no", "-n", "--exit-idle-time=-1", "--log-level=error",
                               "-L", "module-native-protocol-unix", "-L", "module-null-sink sink_name=ci",
                               "-L", "module-null-source source_name=mic"});
        const QString socket = dir_.filePath(QStringLiteral("pulse/native"));
        // Up to 100 waits of 50 ms, so about 5 s for the socket to appear.
        for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i) QTest::qWait(50);
        if (!QFileInfo::exists(socket)) GTEST_SKIP() << "pulseaudio did not start here";
        readers_ = {std::make_shared<platform::linux_::PulseAudioSystem>(server_),
                    std::make_shared<platform::linux_::ProcOpenFiles>()};
    }
    void TearDown() override {
        // Clients go first and the daemon last. SIGCONT wakes a process that a test left stopped.
        for (QProcess* p : {&player_, &recorder_, &daemon_}) {
            // This also covers a SetUp that skipped early: a process that was not started has pid
            // 0, and kill() with pid 0 signals the whole process group, the test included.
            if (p->state() == QProcess::NotRunning) continue;
            ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
            p->kill();
            p->waitForFinished(3000);
        }
    }

    // Output that is not JSON, or none after 5 s, parses to a null document and so to an empty
    // array. Callers then see no entries instead of an error.
    QJsonArray pactl(const char* what) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("pactl"), {"-f", "json", "list", what});
        p.waitForFinished(5000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }

    QString pactlRun(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("pactl"), args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // ASSERT_TRUE leaves only this function. If the tool does not start, the test is marked failed
    // but its body goes on.
    void startTool(QProcess& p, const QString& tool, const QStringList& args) {
        p.setProcessEnvironment(env_);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(tool, args);
        ASSERT_TRUE(p.waitForStarted(3000));
    }

    // wait() counts only signals that arrive after it begins, so this relies on refresh()
    // delivering its result from a later turn of the event loop.
    static void refreshAndWait(AudioMonitor& m) {
        QSignalSpy spy(&m, &AudioMonitor::processesChanged);
        m.refresh();
        ASSERT_TRUE(spy.wait(10000));
    }

    // Declared first and so destroyed last: the folder with the socket outlives the processes and
    // readers that use it.
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString server_;
    QProcess daemon_, player_, recorder_;
    hardware::AudioMonitorReaders readers_;
};

// The pointer leads into the monitor's own list, so look the process up again after each pass
// instead of keeping it.
const hardware::AudioProcessInfo* byPid(const AudioMonitor& m, qint64 pid) {
    for (const auto& p : m.processes())
        if (p.pid == pid) return &p;
    return nullptr;
}

TEST_F(AudioLive, PlayerAndRecorderShowWithTheFileTheyWrite) {
    // Endless zero bytes keep the player's stream open; at end of input pacat would drain and
    // leave.
    player_.setStandardInputFile(QStringLiteral("/dev/zero"));
    startTool(player_, QStringLiteral("pacat"), {"--device=ci"});
    const QString wav = dir_.filePath(QStringLiteral("x.wav"));
    startTool(recorder_, QStringLiteral("parecord"), {"--device=mic", "--file-format=wav", wav});

    AudioMonitor m(readers_);
    const hardware::AudioProcessInfo* rec = nullptr;
    QElapsedTimer clock;
    clock.start();
    // The first probe may run before the recorder has its file open; the next comes 6 s later.
    while (clock.elapsed() < 15000) {
        // The clients may not have connected yet either, so both conditions are tried again about
        // every half second until the time is up.
        refreshAndWait(m);
        rec = byPid(m, recorder_.processId());
        if (byPid(m, player_.processId()) && rec && !rec->openRecordingFiles.isEmpty()) break;
        QTest::qWait(500);
    }
    const auto* play = byPid(m, player_.processId());
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isPlaying);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->isRecording);
    ASSERT_FALSE(rec->openRecordingFiles.isEmpty()) << "the open-file probe gave no file for the recorder";
    EXPECT_EQ(QFileInfo(rec->openRecordingFiles.first()).fileName(), "x.wav");
    EXPECT_NE(m.microphoneState(), hardware::MicrophoneState::idle);

    // The same devices, formats, mute and volume as pactl reports, and the same client pids.
    QList<QJsonObject> expected;
    // A sink brings a monitor source of its own, which is not expected among the devices. Its name
    // is collected here so that the loop over the sources can leave it out: "ci" and "mic" stay,
    // the monitor of "ci" goes.
    QSet<QString> monitors;
    for (const auto v : pactl("sinks")) {
        expected << v.toObject();
        monitors.insert(v.toObject().value("monitor_source").toString());
    }
    for (const auto v : pactl("sources"))
        if (!monitors.contains(v.toObject().value("name").toString())) expected << v.toObject();
    ASSERT_EQ(m.devices().size(), expected.size());
    for (const QJsonObject& e : expected) {
        const QString description = e.value("description").toString();
        const auto it = std::find_if(m.devices().cbegin(), m.devices().cend(),
                                     [&](const auto& d) { return d.name == description; });
        ASSERT_NE(it, m.devices().cend()) << description.toStdString();
        // pactl prints the format, channels and rate in one string, such as "s16le 2ch 44100Hz",
        // hence three parts.
        const QStringList spec = e.value("sample_specification").toString().split(' ');
        ASSERT_EQ(spec.size(), 3);
        EXPECT_EQ(QString::number(it->channelCount) + "ch", spec[1]);
        EXPECT_EQ(QString::number(qint64(it->sampleRate)) + "Hz", spec[2]);
        EXPECT_EQ(it->isMuted, e.value("mute").toBool());
        // pactl gives one value per channel, with 65536 for 100 %; the monitor gives their mean as
        // a fraction. Channels at 65536 and 32768 make 98304 / 2 / 65536 = 0.75.
        double sum = 0;
        const QJsonObject volume = e.value("volume").toObject();
        for (const auto v : volume) sum += v.toObject().value("value").toDouble();
        ASSERT_TRUE(it->volume.has_value());
        EXPECT_NEAR(*it->volume, sum / volume.size() / 65536.0, 0.01);
    }
    // Sets, because one process may hold several streams. Comparing them whole also fails on a
    // process that the monitor lists but pactl does not.
    QSet<qint32> pids;
    for (const char* list : {"sink-inputs", "source-outputs"})
        for (const auto v : pactl(list)) {
            const QString pid = v.toObject().value("properties").toObject().value("application.process.id").toString();
            if (!pid.isEmpty()) pids.insert(pid.toInt());
        }
    QSet<qint32> ours;
    for (const auto& p : m.processes()) ours.insert(p.pid);
    EXPECT_EQ(ours, pids);
}

TEST_F(AudioLive, EveryVolumeSetWithPactlReadsAsPactlShowsIt) {
    // The server stores N % rounded down to its 1/65536 steps; pactl prints the level it was set to.
    platform::linux_::PulseAudioSystem audio(server_);
    const QRegularExpression percent(QStringLiteral("/\\s*(\\d+)%"));
    // Mismatches are gathered, so one run names every level that reads wrongly.
    QStringList wrong;
    for (int n = 0; n <= 100; ++n) {
        pactlRun({"set-sink-volume", "ci", QString::number(n) + "%"});
        const auto shown = percent.match(pactlRun({"get-sink-volume", "ci"}));
        ASSERT_TRUE(shown.hasMatch());
        // Makes sure the server took the level before the monitor's reading is judged by it.
        ASSERT_EQ(shown.captured(1).toInt(), n);
        std::optional<float> volume;
        // Only the sink has output channels, so this passes over "mic".
        for (const auto& d : audio.snapshot().devices)
            if (d.outputChannels > 0) volume = d.volume;
        ASSERT_TRUE(volume) << n;
        // The text must round, not cut: 29 % is stored as 19005 of 65536, which is 28.9993 %, and
        // cutting would show 28%.
        const QString text = hardware::StreamsPageModel::volumeText(*volume);
        if (text != shown.captured(1) + "%") wrong << QStringLiteral("%1% read %2").arg(n).arg(text);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();
}

TEST_F(AudioLive, AStalledOrKilledDaemonNeverHangsThePass) {
    AudioMonitor m(readers_);
    refreshAndWait(m);
    EXPECT_FALSE(m.devices().isEmpty());
    ::kill(static_cast<pid_t>(daemon_.processId()), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    // A stopped daemon still owns its socket but answers nothing, so only the reader's own time
    // limit can end this pass. The lists must then be empty, not left over from the pass before.
    refreshAndWait(m);
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_TRUE(m.devices().isEmpty());
    ::kill(static_cast<pid_t>(daemon_.processId()), SIGKILL);
    // Reaps the daemon, so the next pass meets a socket with nobody behind it. That fails sooner
    // than silence does, hence the tighter limit.
    daemon_.waitForFinished(3000);
    clock.restart();
    refreshAndWait(m);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(m.devices().isEmpty());
    EXPECT_TRUE(m.processes().isEmpty());
}

} // namespace
