/*
 * Checks the streams page: its text rules, the rows and tiles built from audio and display
 * monitors, and the live detection of a second screen. The page tests start no monitor but push
 * lists in through setProcesses(), setDevices() and setDisplays(), so results can be read at once.
 * The last test starts a private X server and runs this same binary on it as a child, which prints
 * each display list it publishes. The parent adds a monitor with xrandr and compares the printed
 * lines with xrandr's own output.
 */
#include "core/Formatters.h"
#include "hardware/StreamsPageModel.h"
#include "platform/Port.h"
#include "platform/fake/FakeAudioSystem.h"
#include "platform/fake/FakeDisplayOutputs.h"
#include "platform/fake/FakeProcessOpenFiles.h"
#include "platform/linux/SysfsDisplayOutputs.h"
#include "ui/Theme.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <cstdio>

using namespace kestrova;
using namespace kestrova::hardware;

namespace {

// A plain stereo USB output. Tests add the format, volume and state they need; what they leave out
// keeps its default.
AudioDeviceInfo device(quint32 id, const QString& name) {
    AudioDeviceInfo d;
    d.id = id;
    d.name = name;
    d.transport = QStringLiteral("USB");
    d.isOutput = true;
    d.channelCount = 2;
    return d;
}

// The id doubles as the pid. The write rate is left unset, which the page treats as still being
// measured.
AudioProcessInfo recorder(quint32 id, const QString& name) {
    AudioProcessInfo p;
    p.id = id;
    p.pid = qint32(id);
    p.name = name;
    p.isRecording = true;
    return p;
}

TEST(StreamsTexts, DeviceFormatRateAndVolume) {
    AudioDeviceInfo d = device(1, "A");
    d.sampleRate = 48000;
    d.bitDepth = 24;
    // Rate and bit depth are optional parts of this text: each disappears below when its value is
    // 0, together with its separator.
    EXPECT_EQ(StreamsPageModel::deviceFormatText(d), "USB · 48.0 kHz · 24-bit · 2 ch");
    d.transport = "Built-in";
    d.sampleRate = 44100;
    d.bitDepth = 0;
    EXPECT_EQ(StreamsPageModel::deviceFormatText(d), "Built-in · 44.1 kHz · 2 ch");
    // The data rate needs the bit depth, so with a depth of 0 it is 0 even though the sample rate
    // is known.
    EXPECT_EQ(StreamsPageModel::deviceStreamRate(d), 0.0);
    d.sampleRate = 0;
    EXPECT_EQ(StreamsPageModel::deviceFormatText(d), "Built-in · 2 ch");
    // Cut down and not rounded, so only a full level shows 100%. The cut must still allow for the
    // server's own rounding: 29% is stored as 19005 / 65536 = 0.28999, which plain truncation
    // would show as 28%.
    EXPECT_EQ(StreamsPageModel::volumeText(0.999f), "99%");
    // Every level as the sound server stores `pactl set-sink-volume … N%`: floor(N/100 × 65536) / 65536.
    for (int n = 0; n <= 100; ++n)
        EXPECT_EQ(StreamsPageModel::volumeText(float(std::floor(n * 65536 / 100.0) / 65536.0)), QString::number(n) + "%");
    // NaN has no defined conversion to an integer, so it has to be caught before the number is
    // formatted.
    EXPECT_EQ(StreamsPageModel::volumeText(std::numeric_limits<float>::quiet_NaN()), "0%");
    // An infinite rate is shown exactly like no traffic.
    EXPECT_EQ(StreamsPageModel::perSecond(std::numeric_limits<double>::infinity()), StreamsPageModel::perSecond(0));
}

TEST(StreamsTexts, DisplayModeScaleAndDiagonalBounds) {
    DisplayInfo d;
    d.pixelWidth = 3840;
    d.pixelHeight = 2160;
    d.refreshHz = 60;
    d.refreshIsReported = true;
    EXPECT_EQ(d.modeText(), "3840 × 2160 · 60 Hz");
    // Four bytes for each pixel, 60 times a second: 3840 × 2160 × 4 × 60 = 1,990,656,000 bytes per
    // second.
    EXPECT_DOUBLE_EQ(d.scanoutRate(), 3840.0 * 2160 * 4 * 60);
    d.refreshIsReported = false;
    EXPECT_EQ(StreamsPageModel::displaySubtitle(d), "3840 × 2160 · 60 Hz (assumed)");
    d.refreshIsReported = true;
    // Sets up the scale limit: pixels over points must exceed 1.01 before a scale is shown.
    d.pixelWidth = 101;
    d.pixelHeight = 100;
    d.pointWidth = 100;
    // 101 / 100 is exactly 1.01: no scale; a diagonal of exactly one inch: no size.
    d.widthMM = 25.4;
    // With a width of exactly 25.4 mm, this sliver of height lifts the diagonal just over one
    // inch, so the size appears. With height 0 it is gone.
    d.heightMM = 0.0001;
    EXPECT_EQ(StreamsPageModel::displaySubtitle(d), "101 × 100 · 60 Hz · 1″"); // just above one inch
    d.heightMM = 0;
    EXPECT_EQ(StreamsPageModel::displaySubtitle(d), "101 × 100 · 60 Hz");
    d.widthMM = 15.24; // 3-4-5: exactly one inch
    d.heightMM = 20.32;
    EXPECT_EQ(StreamsPageModel::displaySubtitle(d), "101 × 100 · 60 Hz");
    // 3024 / 1512 gives the 2.0× scale. The diagonal is √(302² + 196²) ≈ 360 mm, or 14.2 inches,
    // shown as 14.
    d.pixelWidth = 3024;
    d.pixelHeight = 1964;
    d.pointWidth = 1512;
    d.refreshHz = 120;
    d.widthMM = 302;
    d.heightMM = 196;
    EXPECT_EQ(StreamsPageModel::displaySubtitle(d), "3024 × 1964 · 120 Hz · 2.0× scaled · 14″");
}

TEST(StreamsPage, MicrophoneTileAndClientLines) {
    // The monitor gets its fakes through the constructor here, not through ports.
    AudioMonitor audio({std::make_shared<platform::fake::FakeAudioSystem>(),
                        std::make_shared<platform::fake::FakeProcessOpenFiles>()});
    StreamsPageModel page;
    page.setAudio(&audio);
    EXPECT_EQ(page.audioOutValue(), "None");
    EXPECT_EQ(page.audioOutDetail(), "No output device");
    EXPECT_EQ(page.microphoneDetail(), "No input device");
    EXPECT_FALSE(page.hasDevices());

    AudioProcessInfo alpha = recorder(10, "Alpha"), beta = recorder(11, "Beta");
    alpha.openRecordingFiles = {"/home/u/Memo.wav"};
    // One byte below the limit from which a write rate is worth showing. Beta below sits exactly
    // on it and has its rate named.
    alpha.writeRate = 4095;
    beta.writeRate = 4096;
    AudioProcessInfo both = recorder(12, "Both");
    // Recording and playing at once: it counts among the microphone's users but is listed as a
    // player.
    both.isPlaying = true;
    AudioProcessInfo refused = recorder(13, "Other user's");
    refused.writeRateRefused = true;
    audio.setProcesses({alpha, beta, both, refused});
    EXPECT_EQ(page.microphoneValue(), "Open");
    // Names are joined in the order they were set. The wording says the microphone is held open,
    // as no input device is known to be running.
    EXPECT_EQ(page.microphoneDetail(), "Alpha, Beta, Both, Other user's has it open · no input device is streaming");
    const auto rows = page.clientRows();
    ASSERT_EQ(rows.size(), 4);
    // The one that also plays is listed once, among the playing.
    EXPECT_EQ(rows[0].toMap()["name"], "Both");
    // Neither a rate nor a refusal is known for this process, so the page says it is still
    // checking.
    EXPECT_EQ(rows[0].toMap()["detailText"], "Checking what it writes…");
    const auto a = rows[1].toMap();
    // An open recording file takes precedence over the write rate: the row shows the file name,
    // and the tooltip the full path.
    EXPECT_EQ(a["detailText"], "Writing to Memo.wav");
    EXPECT_EQ(a["detailToolTip"], "/home/u/Memo.wav");
    EXPECT_EQ(a["detailRate"], "");
    EXPECT_EQ(a["recordingText"], "Mic open");
    EXPECT_EQ(rows[2].toMap()["detailText"], "Writing " + core::formatByteRate(4096) + " to disk, but no audio file is open");
    // A refused measurement gives no detail at all, unlike one that is still pending.
    EXPECT_EQ(rows[3].toMap()["detailKind"], "none");

    AudioDeviceInfo mic = device(0x80000001u, "Mic");
    mic.isOutput = false;
    mic.isInput = true;
    mic.isRunning = true;
    AudioDeviceInfo out = device(2, "Speakers");
    out.isDefaultOutput = true;
    out.volume = 0.5f;
    out.isMuted = true;
    audio.setDevices({out, mic});
    // The same processes now count as capturing, because an input device is running.
    EXPECT_EQ(page.microphoneValue(), "Capturing");
    EXPECT_EQ(page.microphoneDetail(), "Alpha, Beta, Both, Other user's via Mic");
    // A default output exists but is not running, so the tile says idle and not "None".
    EXPECT_EQ(page.audioOutValue(), "Idle");
    EXPECT_EQ(page.clientRows()[1].toMap()["recordingText"], "Capturing");
    const auto devices = page.deviceRows();
    // Dividers stand between rows, so the last row has none.
    EXPECT_TRUE(devices[0].toMap()["divider"].toBool());
    EXPECT_FALSE(devices[1].toMap()["divider"].toBool());
    // A muted device shows its volume in the neutral colour although its level is 0.5.
    EXPECT_EQ(devices[0].toMap()["volumeTint"].value<QColor>(), ui::Theme::instance().secondary());
    EXPECT_EQ(devices[1].toMap()["symbol"], "mic");
}

TEST(StreamsPage, DisplaysTileRowsAndMirrorName) {
    DisplayMonitor displays;
    StreamsPageModel page;
    page.setDisplays(&displays);
    EXPECT_EQ(page.displaysValue(), "0");
    EXPECT_EQ(page.displaysDetail(), core::formatBytes(0) + "/s scanned out");
    DisplayInfo main;
    main.id = 1;
    main.name = "Panel";
    main.isMain = true;
    main.pixelWidth = 3840;
    main.pixelHeight = 2160;
    DisplayInfo asleep = main;
    // A copy of the main display, so its size alone would double the total below if sleeping
    // displays were counted.
    asleep.id = 2;
    asleep.isMain = false;
    asleep.isAsleep = true;
    // No display in the list has id 9, so the tag cannot name the mirrored one and falls back to
    // the generic text.
    asleep.mirrorsDisplayID = 9;
    displays.setDisplays({main, asleep});
    EXPECT_EQ(page.displaysValue(), "2");
    // The scan-out of the one awake display, at the default refresh rate of 60 Hz.
    EXPECT_EQ(page.displaysDetail(), core::formatBytes(quint64(3840.0 * 2160 * 4 * 60)) + "/s scanned out");
    const auto rows = page.displayRows();
    EXPECT_EQ(rows[1].toMap()["rateText"], "—");
    const auto tags = rows[1].toMap()["tags"].toList();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[1].toMap()["text"], "Mirrors display");
}

// Run as a child on the test's X server: prints every published list, and ends once two screens are seen.
TEST(DisplaysOnX, Child) {
    if (qEnvironmentVariableIsEmpty("KESTROVA_XVFB_CHILD")) GTEST_SKIP() << "only as the X server test's child";
    // No connectors, but the X server's own modes.
    auto outputs = std::make_shared<platform::fake::FakeDisplayOutputs>();
    outputs->modeValue = platform::linux_::SysfsDisplayOutputs().modes();
    platform::ScopedPort<platform::DisplayOutputs> port(outputs);
    DisplayMonitor m;
    // Prints one line per published list: "displays", the count, then width, height, rate,
    // reported or assumed, and name, with displays parted by semicolons. The parent test splits
    // lines by these positions, so both must change together.
    const auto print = [&m] {
        QStringList parts;
        for (const auto& d : m.displays())
            parts << QStringLiteral("%1,%2,%3,%4,%5")
                         .arg(d.pixelWidth)
                         .arg(d.pixelHeight)
                         .arg(d.refreshHz)
                         .arg(d.refreshIsReported ? "reported" : "assumed")
                         .arg(d.name);
        std::printf("displays %lld %s\n", qint64(parts.size()), qPrintable(parts.join(';')));
        // Output to a pipe is buffered in blocks. Without the flush the parent would not see the
        // first list in time to add its monitor.
        std::fflush(stdout);
    };
    // Connected before start(), so the first list is printed too; the parent waits for it.
    QObject::connect(&m, &DisplayMonitor::displaysChanged, print);
    m.start(3600); // no tick during the test: only the screen signals can republish
    QElapsedTimer clock;
    clock.start();
    while (m.displays().size() < 2 && clock.elapsed() < 15000) QTest::qWait(50);
    EXPECT_EQ(m.displays().size(), 2);
}

// The order of steps carries the proof: wait for the child to publish one display, record what
// xrandr lists, add the second monitor, then collect the output until the child ends. As the
// child's timer does not fire in that time, a second list can come only from Qt's screen signals.
TEST(DisplaysOnX, ASecondMonitorIsPublishedWithoutATick) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
    if (xvfb.isEmpty() || xrandr.isEmpty()) GTEST_SKIP() << "Xvfb and xrandr are not installed";
    if (!qEnvironmentVariableIsEmpty("KESTROVA_XVFB_CHILD")) GTEST_SKIP();
    // A display number no other server holds.
    int number = 0;
    for (int tries = 0; tries < 50; ++tries) {
        // Picks from 150 to 949, far from the low numbers of ordinary sessions. Both the socket
        // and the lock file must be absent.
        number = 150 + int(QRandomGenerator::global()->bounded(800));
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            break;
    }
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess server;
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(xvfb, {display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(3000));
    // Armed as soon as the server runs, so each later skip or failed assertion still stops it. The
    // child is declared further down and is therefore destroyed first, while its display still
    // exists.
    const auto cleanup = qScopeGuard([&server] {
        server.kill();
        server.waitForFinished(3000);
    });
    // Waits up to five seconds for the server's socket to appear.
    for (int i = 0; i < 100 && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i) QTest::qWait(50);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    // Runs xrandr against the private server and returns what it printed, which is empty if it
    // failed to run.
    const auto run = [&env, &xrandr](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xrandr, args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // An existing socket does not prove that the server answers; a successful query does.
    if (!run({"--listmonitors"}).contains("Monitors:")) GTEST_SKIP() << "the X server did not start here";

    QProcess child;
    QProcessEnvironment childEnv = env;
    // Forces the X11 backend whatever platform the parent runs under, as the screens must come
    // from the private server.
    childEnv.insert("QT_QPA_PLATFORM", "xcb");
    childEnv.insert("KESTROVA_XVFB_CHILD", "1");
    child.setProcessEnvironment(childEnv);
    // Keeps Qt's messages on stderr out of the lines that are parsed.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DisplaysOnX.Child"});
    ASSERT_TRUE(child.waitForStarted(3000));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Adding the monitor before this first list was out could let the child start with two
    // displays, and no change would be tested.
    while (!out.contains("displays 1") && clock.elapsed() < 10000) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("displays 1")) << out.toStdString();
    // Agreement with xrandr before the change: the same monitors, geometry exact, and the refresh rate
    // where the server reports one (Xvfb's modes report 0, which Qt reads as 60).
    const QString listed = run({"--listmonitors"});
    const QString modes = run({});
    // Pixels/millimetres for width and height, then the offset: 800 × 600 at 1120,480 fits the
    // lower right corner, as 1120 + 800 = 1920 and 480 + 600 = 1080. "none" ties it to no output.
    run({"--setmonitor", "second", "800/200x600/150+1120+480", "none"});
    // The child ends by itself once it sees two displays, or when its own time limit runs out.
    child.waitForFinished(15000);
    out += child.readAllStandardOutput();
    const QString text = QString::fromUtf8(out);
    // Drops the lines that the child's test runner prints around the lists.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^displays "));
    ASSERT_GE(lines.size(), 2) << text.toStdString();
    QStringList sizes;
    // Captures the pixel sizes and skips the millimetres after each slash: "1920/508x1080/286+0+0"
    // gives 1920 and 1080.
    static const QRegularExpression geometry(R"((\d+)/\d+x(\d+)/\d+\+\d+\+\d+)");
    for (auto it = geometry.globalMatch(listed); it.hasNext();) {
        const auto m = it.next();
        sizes << m.captured(1) + "," + m.captured(2);
    }
    QStringList first;
    // Removes the word and the count, then keeps width and height of each display. Comparing lists
    // checks number and order as well as size.
    for (const QString& d : lines.first().section(' ', 2).split(';')) first << d.section(',', 0, 1);
    EXPECT_EQ(first, sizes) << listed.toStdString();
    // xrandr marks the mode in use with a star after its rate.
    static const QRegularExpression current(R"(\s(\d+\.\d+)\*)");
    const auto rate = current.match(modes);
    if (rate.hasMatch() && rate.captured(1).toDouble() > 0) {
        // Half a hertz of tolerance, as the two programs may round the rate differently.
        EXPECT_NEAR(lines.first().section(' ', 2).section(',', 2, 2).toDouble(), rate.captured(1).toDouble(), 0.5);
        EXPECT_EQ(lines.first().section(' ', 2).section(',', 3, 3), "reported");
    } else {
        // Xvfb's mode has no dot clock: the 60 Hz is assumed, as xrandr shows no rate.
        EXPECT_EQ(lines.first().section(' ', 2).section(',', 3, 3), "assumed") << modes.toStdString();
    }
    // The added monitor, published by the screen signal alone.
    const QString last = lines.last();
    ASSERT_TRUE(last.startsWith("displays 2")) << text.toStdString();
    // The new display may be listed first or later, so its size may follow either the space after
    // the count or a semicolon.
    EXPECT_TRUE(last.contains(";800,600,") || last.contains(" 800,600,")) << last.toStdString();
}

} // namespace
