/*
 * Checks the audio monitor's rules mostly without a sound server: which open files count as
 * recordings, how clients and transports are labelled, and how readings become sorted device and
 * process lists. The label and file rules are static functions tested with tables. The list rules
 * run through a whole pass on fakes that the fixture shares with the monitor, so a test fills them
 * before refresh() and reads their call counters afterwards. The last test points the real
 * PulseAudio reader at a socket that does not exist.
 */
#include "hardware/AudioMonitor.h"
#include "platform/fake/FakeAudioSystem.h"
#include "platform/fake/FakeProcessOpenFiles.h"
#include "platform/linux/PulseAudioSystem.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova;
using hardware::AudioMonitor;
using hardware::AudioProcessInfo;
using platform::AudioClientReading;
using platform::AudioDeviceReading;

namespace {

// The input has one field per line, and its first letter tells the kind: p for a process id, f for
// a descriptor, a for the access, n for a name. A name counts only if a valid process and a
// writable access are in force when it comes. In the first case p501 sets the process, aw allows
// writing, and the .M4A path is kept under 501.
TEST(RecordingFileParse, KeepsWritableMediaFilesPerProcess) {
    struct Case {
        const char* output;
        QHash<qint32, QStringList> expected;
    };
    // Access u (read and write) counts as writable, r does not. The extension comes from the last
    // path part, so "/a.wav/dir" has none. "+9" reads as 9, while 99999999999 does not fit a
    // 32-bit pid and is refused like "12x". A path listed twice stays twice.
    const QList<Case> cases{
        // The extension is compared lower-cased; the path stays as printed.
        {"p501\nf12\naw\nn/Users/x/Memo.M4A\n", {{501, {"/Users/x/Memo.M4A"}}}},
        {"p7\nau\nn/a/take.wav\n", {{7, {"/a/take.wav"}}}},
        {"p7\nar\nn/a/take.wav\n", {}},
        {"p7\naw\nn/a/notes.txt\nn/a/noext\nn/a.wav/dir\n", {}},
        // Not a number: names count for nobody until the next valid process line.
        {"p12x\naw\nn/a/lost.wav\np8\naw\nn/b/kept.ogg\n", {{8, {"/b/kept.ogg"}}}},
        {"p+9\naw\nn/c/one.flac\nn/c/one.flac\n", {{9, {"/c/one.flac", "/c/one.flac"}}}},
        {"p99999999999\naw\nn/c/big.wav\n", {}},
        {"aw\nn/before.wav\n", {}},
        // A dot-file named like an extension has none; a hidden file with one still counts.
        {"p5\naw\nn/rw/.wav\nn/rw/.take.wav\n", {{5, {"/rw/.take.wav"}}}},
        // The writable flag holds until the next access or process line.
        {"p3\naw\nn/x/a.mp3\nf4\nn/x/b.opus\nar\nn/x/c.mp3\np4\nn/x/d.mp3\n", {{3, {"/x/a.mp3", "/x/b.opus"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(AudioMonitor::parseRecordingFiles(c.output), c.expected) << c.output;
    // Pins the size of the extension set, so adding or removing one has to be done here as well.
    EXPECT_EQ(AudioMonitor::mediaExtensions().size(), 18);
}

TEST(RecordingFileParse, OpenDescriptorsGiveTheSameFiles) {
    // The same filter on descriptors already read: process 7 has one writable media file beside a
    // terminal, a read-only file and a bare dot-file. Processes 8 and 9 keep nothing and so get no
    // key at all, not an empty list.
    const QHash<qint32, std::vector<platform::OpenFileReading>> open{
        {7, {{1, "/dev/pts/0", true}, {3, "/a/take.WAV", true}, {4, "/a/read.wav", false}, {5, "/rw/.wav", true}}},
        {8, {{9, "pipe:[123]", true}, {10, "/b/notes.txt", true}}},
        {9, {}},
    };
    EXPECT_EQ(AudioMonitor::recordingFiles(open), (QHash<qint32, QStringList>{{7, {"/a/take.WAV"}}}));
}

TEST(SystemClientNote, MatchesWholeIdsAndTheSimulatorPrefix) {
    // No id and an empty id both give no note.
    EXPECT_EQ(AudioMonitor::systemClientNote(std::nullopt), std::nullopt);
    EXPECT_EQ(AudioMonitor::systemClientNote(QString()), std::nullopt);
    EXPECT_EQ(AudioMonitor::systemClientNote(QStringLiteral("com.apple.CoreSpeech")),
              QStringLiteral("Siri's wake-word listener. It waits for \"Hey Siri\" and keeps nothing."));
    EXPECT_EQ(AudioMonitor::systemClientNote(QStringLiteral("com.apple.CoreSimulator.Bridge.x")),
              QStringLiteral("The iOS Simulator's audio bridge."));
    // Sharing a vendor prefix is not enough: apart from the simulator's ids, the whole id must
    // match.
    EXPECT_EQ(AudioMonitor::systemClientNote(QStringLiteral("com.apple.siri")), std::nullopt);
    EXPECT_EQ(AudioMonitor::systemClientNote(QStringLiteral("org.gnome.Shell")), std::nullopt);
    // The desktop's own clients on Linux, by the sound server's application.id.
    EXPECT_EQ(AudioMonitor::systemClientNote(QStringLiteral("org.PulseAudio.pavucontrol")),
              QStringLiteral("The volume control's level meters. It listens only to draw them and keeps nothing."));
    EXPECT_TRUE(AudioMonitor::systemClientNote(QStringLiteral("org.gnome.VolumeControl")));
    // Ids are compared with their case: the same id in lower case is unknown.
    EXPECT_FALSE(AudioMonitor::systemClientNote(QStringLiteral("org.pulseaudio.pavucontrol")));
}

TEST(PulseTransport, NamesTheBusOrDriver) {
    using P = platform::linux_::PulseAudioSystem;
    // The first two rows are settled by the bus or the device API alone. "pci" settles nothing, so
    // the next three rows depend on the port.
    EXPECT_EQ(P::transportName("usb", "alsa", "", "", "", "", ""), "USB");
    EXPECT_EQ(P::transportName("", "bluez5", "", "", "", "", ""), "Bluetooth");
    // Both ports are called hdmi-output; the word DisplayPort in the port's description tells them
    // apart.
    EXPECT_EQ(P::transportName("pci", "alsa", "", "", "hdmi-output-0", "HDMI / DisplayPort", ""), "DisplayPort");
    EXPECT_EQ(P::transportName("pci", "alsa", "", "", "hdmi-output-1", "HDMI 2", ""), "HDMI");
    EXPECT_EQ(P::transportName("pci", "alsa", "", "", "analog-output-speaker", "Speakers", ""), "Built-in");
    // Without a bus, the factory or the module's file name decides. When everything is empty the
    // answer is "Other", not an empty string.
    EXPECT_EQ(P::transportName("", "", "support.null-audio-sink", "", "", "", ""), "Virtual");
    EXPECT_EQ(P::transportName("", "", "", "module-null-sink.c", "", "", ""), "Virtual");
    EXPECT_EQ(P::transportName("", "", "", "module-null-source.c", "", "", ""), "Virtual");
    EXPECT_EQ(P::transportName("", "", "", "module-combine-sink.c", "", "", ""), "Aggregate");
    EXPECT_EQ(P::transportName("", "", "", "module-raop-sink.c", "", "", ""), "AirPlay");
    EXPECT_EQ(P::transportName("", "", "", "", "", "", ""), "Other");
}

class AudioMonitorFake : public ::testing::Test {
protected:
    // Held by shared pointer because the monitor uses the very same objects: what a test sets here
    // is what the next pass reads.
    std::shared_ptr<platform::fake::FakeAudioSystem> fake = std::make_shared<platform::fake::FakeAudioSystem>();
    std::shared_ptr<platform::fake::FakeProcessOpenFiles> files = std::make_shared<platform::fake::FakeProcessOpenFiles>();
    hardware::AudioMonitorReaders readers() const { return {fake, files}; }

    // The signal arrives while wait() runs the event loop, so no pass can complete in a test that
    // merely sleeps.
    static void refreshAndWait(AudioMonitor& m) {
        QSignalSpy spy(&m, &AudioMonitor::processesChanged);
        m.refresh();
        ASSERT_TRUE(spy.wait(8000));
    }
};

TEST_F(AudioMonitorFake, DevicesFollowTheRules) {
    // The readings cover one rule each: a default output, a device with neither name nor
    // transport, a default input, a device without channels, and a plain output. They go in
    // unsorted, so the order checked below is the monitor's work.
    AudioDeviceReading sink{5, QStringLiteral("Speakers"), "Built-in", 2, 0, 48000, 24, true, true, 0.5f, false};
    AudioDeviceReading nameless{73, std::nullopt, "", 2, 0, 0, 0, false, false, std::nullopt, true};
    AudioDeviceReading mic{0x80000001u, QStringLiteral("Mic"), "USB", 0, 1, 44100, 16, false, true, 1.0f, false};
    AudioDeviceReading noChannels{9, QStringLiteral("Ghost"), "Other", 0, 0, 0, 0, false, false, std::nullopt, false};
    AudioDeviceReading alpha{6, QStringLiteral("Alpha"), "HDMI", 8, 0, 48000, 16, false, false, 0.2f, false};
    fake->value.devices = {nameless, mic, noChannels, alpha, sink};
    AudioMonitor m(readers());
    refreshAndWait(m);
    const auto& d = m.devices();
    // Five go in and four come out: "Ghost" has no input and no output channels and is dropped.
    ASSERT_EQ(d.size(), 4);
    // The default output first, then by name (case-sensitive).
    EXPECT_EQ(d[0].name, "Speakers");
    EXPECT_TRUE(d[0].isDefaultOutput);
    EXPECT_EQ(d[0].channelCount, 2u);
    EXPECT_EQ(d[1].name, "Alpha");
    // The missing name is made from the device id before sorting, so "Device 73" lands between
    // "Alpha" and "Mic". The empty transport becomes "Other", and the unknown volume stays unset
    // instead of turning into 0.
    EXPECT_EQ(d[2].name, "Device 73");
    EXPECT_EQ(d[2].transport, "Other");
    EXPECT_FALSE(d[2].volume.has_value());
    // Being the default input does not move a device forward; "Mic" is last by its name.
    EXPECT_EQ(d[3].name, "Mic");
    EXPECT_TRUE(d[3].isDefaultInput);
    EXPECT_FALSE(d[3].isDefaultOutput);
    EXPECT_EQ(m.defaultInput()->name, "Mic");
    EXPECT_EQ(m.microphoneState(), hardware::MicrophoneState::idle);
}

TEST_F(AudioMonitorFake, ProcessesAreNamedDroppedSortedAndGivenWrites) {
    fake->value.devices = {{0x80000001u, QStringLiteral("Mic"), "USB", 0, 1, 48000, 16, false, true, 1.0f, false}};
    fake->value.clients = {
        {1, 0, std::nullopt, std::nullopt, false, false},                      // nothing: dropped
        {2, 0, QStringLiteral("org.example.Recorder"), std::nullopt, false, false}, // idle but named
        {412, 412, std::nullopt, std::nullopt, false, true},
        {500, 500, std::nullopt, QStringLiteral("beta"), true, false},
        {501, 501, std::nullopt, QStringLiteral("Beta"), true, false},
        {600, 600, std::nullopt, QStringLiteral("Alpha"), false, true},
    };
    AudioMonitor m(readers());
    int calls = 0;
    // Stands in for the source of write rates. Process 600 has a rate, 412 is refused, and the
    // others are in neither list.
    m.writeRateProvider = [&calls] {
        ++calls;
        hardware::WriteRates w;
        w.rates.insert(600, 5000.0);
        w.refused.insert(412);
        return w;
    };
    refreshAndWait(m);
    const auto& p = m.processes();
    QStringList names;
    // The two players come first, and "beta" stays ahead of "Beta" because it was read first. The
    // rest follow by lower-cased name: alpha, pid 412, recorder. A client with only an application
    // id takes its last part, "Recorder"; one with neither name nor id becomes "pid 412".
    for (const auto& x : p) names << x.name;
    // Playing first; equal lower-cased names keep their order.
    EXPECT_EQ(names, (QStringList{"beta", "Beta", "Alpha", "pid 412", "Recorder"}));
    // Two processes record, yet the provider is asked once for the whole pass.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p[2].writeRate, 5000.0);
    // Refused and unknown both leave the rate unset; only the flag tells them apart. Process 500
    // has no rate and no flag.
    EXPECT_FALSE(p[3].writeRate.has_value());
    EXPECT_TRUE(p[3].writeRateRefused);
    EXPECT_FALSE(p[0].writeRate.has_value());
    EXPECT_EQ(m.microphoneState(), hardware::MicrophoneState::open);
    EXPECT_TRUE(m.lastFileProbe().has_value());
}

TEST_F(AudioMonitorFake, NoRecorderAsksNeitherRatesNorFiles) {
    // A client that only plays: rates and open files matter for recorders, so a pass without one
    // must skip both queries.
    fake->value.clients = {{3, 3, std::nullopt, QStringLiteral("Player"), true, false}};
    AudioMonitor m(readers());
    bool asked = false;
    m.writeRateProvider = [&asked] {
        asked = true;
        return hardware::WriteRates{};
    };
    refreshAndWait(m);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(m.lastFileProbe().has_value());
}

TEST_F(AudioMonitorFake, ProbeWithinSixSecondsReusesThePublishedLists) {
    // Both paths are writable .wav files, but only descriptor 3 is reported; 256 lies past the
    // range that the monitor takes.
    files->files.insert(10, {{3, "/r/take.wav", true}, {256, "/r/beyond.wav", true}});
    fake->value.clients = {{10, 10, std::nullopt, QStringLiteral("Rec"), false, true},
                           {11, 11, std::nullopt, QStringLiteral("Later"), false, true}};
    AudioMonitor m(readers());
    refreshAndWait(m);
    // "Later" sorts before "Rec", so process 10 with the file is at index 1.
    EXPECT_EQ(m.processes()[1].openRecordingFiles, QStringList{"/r/take.wav"});
    refreshAndWait(m);
    // Reused: the same file, no second run, nothing for the process that had none.
    EXPECT_EQ(m.processes()[1].openRecordingFiles, QStringList{"/r/take.wav"});
    EXPECT_TRUE(m.processes()[0].openRecordingFiles.isEmpty());
    // Processes 10 and 11 were read once each in the first pass. A second probe would have made it
    // 4.
    EXPECT_EQ(files->calls.load(), 2); // one probe: one read per recording process
}

TEST_F(AudioMonitorFake, TicksAreSkippedWhileAPassRuns) {
    AudioMonitor m(readers());
    QSignalSpy spy(&m, &AudioMonitor::processesChanged);
    m.refresh();
    // The flag is set before refresh() returns, and that is what makes the two calls below do
    // nothing.
    EXPECT_TRUE(m.isRefreshing());
    m.refresh();
    m.refresh();
    ASSERT_TRUE(spy.wait(5000));
    // Leaves time for a wrongly queued pass to show itself: skipped calls are dropped, not made up
    // for later.
    QTest::qWait(100);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(fake->calls.load(), 1);
}

TEST(PulseAudioSystem, NoServerGivesNothingWithinTheLimit) {
    QTemporaryDir dir;
    // A path in a fresh folder, so a sound server running on the machine cannot answer in its
    // place.
    platform::linux_::PulseAudioSystem system(QStringLiteral("unix:") + dir.filePath(QStringLiteral("none")));
    QElapsedTimer clock;
    clock.start();
    // Called directly and not through a monitor, so the time measured is what the caller is
    // blocked for.
    const auto snap = system.snapshot();
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(snap.devices.isEmpty());
    EXPECT_TRUE(snap.clients.isEmpty());
}

} // namespace
