// Cost of one sound-server snapshot. It starts a PulseAudio of its own with 20 null sinks and 30 pacat
// streams, then times the snapshot against `pactl list short` over the same server; the last line
// printed, "ratio <snapshot/pactl>", aims at 1 or less.

#include "platform/linux/PulseAudioSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using kestrova::platform::linux_::PulseAudioSystem;

// Starts a private server, loads it with streams, then times both readers in turn within one loop,
// so a change in machine load falls on both alike. Without a pulseaudio executable it returns 0
// and prints no ratio line.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        std::printf("pulseaudio is not installed; nothing measured\n");
        return 0;
    }
    // Declared before the processes, so it is destroyed after them: the server's socket and home
    // files live here.
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("HOME"), dir.path());
    // The server puts its socket at pulse/native under XDG_RUNTIME_DIR, so this one path serves
    // pacat, pactl and the snapshot alike.
    const QString server = QStringLiteral("unix:") + dir.filePath(QStringLiteral("pulse/native"));
    env.insert(QStringLiteral("PULSE_SERVER"), server);

    // -n skips the default startup script, so only the modules given with -L load; an idle time of
    // -1 keeps the server from exiting by itself.
    QStringList args{"--daemonize=no", "-n", "--exit-idle-time=-1", "--log-level=error", "-L",
                     "module-native-protocol-unix"};
    for (int i = 0; i < 20; ++i) args << "-L" << QStringLiteral("module-null-sink sink_name=s%1").arg(i);
    QProcess daemon;
    daemon.setProcessEnvironment(env);
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("pulseaudio"), args);
    // Up to 200 waits of 25 ms, 5 s in all, for the socket to appear.
    for (int i = 0; i < 200 && !QFileInfo::exists(dir.filePath(QStringLiteral("pulse/native"))); ++i) QThread::msleep(25);

    std::vector<std::unique_ptr<QProcess>> streams;
    for (int i = 0; i < 30; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setStandardInputFile(QStringLiteral("/dev/zero"));
        p->setStandardOutputFile(QProcess::nullDevice());
        // Wraps round the 20 sinks: streams 20 to 29 land on s0 to s9, so those carry two streams
        // and the others one.
        p->start(QStringLiteral("pacat"), {QStringLiteral("--device=s%1").arg(i % 20)});
        streams.push_back(std::move(p));
    }
    QThread::msleep(1500);

    PulseAudioSystem system(server);
    // Taken before the loop, so first-use costs stay out of the samples.
    const auto first = system.snapshot();
    std::printf("devices %lld, clients %lld\n", qint64(first.devices.size()), qint64(first.clients.size()));
    std::vector<double> snapshot, pactl;
    QElapsedTimer clock;
    for (int i = 0; i < 41; ++i) {
        clock.start();
        const auto s = system.snapshot();
        snapshot.push_back(clock.nsecsElapsed() / 1000.0);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        clock.start();
        p.start(QStringLiteral("pactl"), {"list", "short"});
        p.waitForFinished(5000);
        pactl.push_back(clock.nsecsElapsed() / 1000.0);
    }
    std::sort(snapshot.begin(), snapshot.end());
    std::sort(pactl.begin(), pactl.end());
    // Index 20 is the middle of 41 sorted samples, with 20 on either side.
    std::printf("snapshot %.0f us, pactl list short %.0f us (medians of 41)\n", snapshot[20], pactl[20]);
    std::printf("ratio %.3f\n", pactl[20] > 0 ? snapshot[20] / pactl[20] : 0.0);

    for (auto& p : streams) {
        p->kill();
        p->waitForFinished(2000);
    }
    daemon.kill();
    daemon.waitForFinished(3000);
    return 0;
}
