/*
 * Publishes the sound devices and the processes that use them, refreshed by a timer. Each pass
 * takes one snapshot on the work pool and converts it there; the result comes back to the
 * monitor's thread, where devices are published first and processes after them. When something is
 * recording, the processes wait until write rates and open media files have been added. The
 * refreshing_ flag spans the whole pass, so passes never overlap. The static functions at the end
 * hold the rules for media files and for notes on known system clients.
 */
#include "hardware/AudioMonitor.h"

#include "core/LifecycleLog.h"
#include "core/ProcessAppIdentity.h"
#include "core/RunOffMain.h"
#include "core/WorkPool.h"
#include "platform/Port.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>
#include <algorithm>
#include <limits>

namespace kestrova::hardware {
using core::lifecycle;

namespace {

// What one pass brings back from the pool thread. Both lists come from the same snapshot, even
// though they are published separately.
struct Pass {
    QList<AudioDeviceInfo> devices;
    QList<AudioProcessInfo> processes;
};

QList<AudioDeviceInfo> devicesFrom(const QList<platform::AudioDeviceReading>& readings) {
    QList<AudioDeviceInfo> devices;
    for (const auto& r : readings) {
        AudioDeviceInfo d;
        d.id = r.id;
        // The output side decides the channel count when a device has both: 2 out and 1 in gives
        // 2. A device with no channels in either direction is left out of the list.
        if (r.outputChannels > 0) d.channelCount = r.outputChannels;
        else if (r.inputChannels > 0) d.channelCount = r.inputChannels;
        else continue;
        d.name = r.name && !r.name->isEmpty() ? *r.name : QStringLiteral("Device %1").arg(r.id);
        d.transport = r.transport.isEmpty() ? QStringLiteral("Other") : r.transport;
        d.isOutput = r.outputChannels > 0;
        d.isInput = r.inputChannels > 0;
        // The reading has a single default flag, so it is combined with the direction. A device
        // that has both directions and carries the flag becomes the default for both.
        d.isDefaultOutput = d.isOutput && r.isDefault;
        d.isDefaultInput = d.isInput && r.isDefault;
        d.isRunning = r.isRunning;
        d.sampleRate = std::isfinite(r.sampleRate) ? r.sampleRate : 0;
        d.bitDepth = r.bitDepth;
        // A volume that is not a finite number stays absent, which is different from a volume of
        // 0. The sample rate has no absent state here and falls back to 0.
        if (r.volume && std::isfinite(*r.volume)) d.volume = r.volume;
        d.isMuted = r.isMuted;
        devices.append(d);
    }
    // The default output leads and the others follow by name, with capitals before small letters.
    // Devices of the same name keep the order of the snapshot.
    std::stable_sort(devices.begin(), devices.end(), [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
        if (a.isDefaultOutput != b.isDefaultOutput) return a.isDefaultOutput;
        return a.name < b.name;
    });
    return devices;
}

QString lastBundleComponent(const QString& bundleID) {
    // Skipping empty parts means "org.example.player." still gives "player". An identifier made of
    // dots alone has no parts and is returned as it is.
    const QStringList parts = bundleID.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? bundleID : parts.last();
}

QList<AudioProcessInfo> processesFrom(const QList<platform::AudioClientReading>& readings) {
    QList<AudioProcessInfo> processes;
    for (const auto& r : readings) {
        const bool hasBundle = r.bundleID && !r.bundleID->isEmpty();
        // A client that neither plays nor records is kept only if it has a bundle identifier to be
        // known by.
        if (!r.isPlaying && !r.isRecording && !hasBundle) continue;
        AudioProcessInfo p;
        p.id = r.id;
        p.pid = r.pid;
        if (hasBundle) p.bundleID = r.bundleID;
        p.isPlaying = r.isPlaying;
        p.isRecording = r.isRecording;
        // The name is sought in a fixed order: the application the process belongs to, the name
        // the client gave, the last part of its bundle identifier, and at last "pid N". Each later
        // step runs only while the name is still empty, so the order of these lines is the order
        // of preference. A pid of 0 or less skips the lookup.
        if (r.pid > 0) {
            const auto [name, app] = core::processAppIdentity(r.pid, QString());
            // Name and URL are taken only together, and only when the process belongs to an
            // application; otherwise the client's own name gets its turn.
            if (app && !name.isEmpty()) {
                p.name = name;
                p.appUrl = *app;
            }
        }
        if (p.name.isEmpty() && r.appName && !r.appName->isEmpty()) p.name = *r.appName;
        if (p.name.isEmpty() && hasBundle) p.name = lastBundleComponent(*p.bundleID);
        if (p.name.isEmpty()) p.name = QStringLiteral("pid %1").arg(r.pid);
        processes.append(p);
    }
    return processes;
}

} // namespace

// Only wires the timer up; no pass runs before start() or a direct refresh().
AudioMonitor::AudioMonitor(AudioMonitorReaders readers, QObject* parent) : QObject(parent), readers_(std::move(readers)) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "AudioMonitor constructed";
}

void AudioMonitor::start(double seconds) {
    timer_.stop();
    // The first pass is queued, so it begins from the event loop after start() has returned and
    // does not wait for a full interval. start(2.5) then repeats every 2500 ms. Calling start()
    // again replaces the interval.
    QMetaObject::invokeMethod(this, &AudioMonitor::refresh, Qt::QueuedConnection);
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "AudioMonitor start" << seconds;
}

void AudioMonitor::stop() {
    // This ends the ticks only. A pass already under way, or the one start() has queued, still
    // runs and publishes.
    timer_.stop();
    qCDebug(lifecycle).noquote() << "AudioMonitor stop";
}

// Searches the devices published last, so before the first pass there is none.
std::optional<AudioDeviceInfo> AudioMonitor::defaultOutput() const {
    for (const auto& d : devices_)
        if (d.isDefaultOutput) return d;
    return std::nullopt;
}

std::optional<AudioDeviceInfo> AudioMonitor::defaultInput() const {
    for (const auto& d : devices_)
        if (d.isDefaultInput) return d;
    return std::nullopt;
}

QList<AudioProcessInfo> AudioMonitor::playingProcesses() const {
    QList<AudioProcessInfo> out;
    for (const auto& p : processes_)
        if (p.isPlaying) out.append(p);
    return out;
}

// Combines both published lists. A recording process alone means open; capturing also needs an
// input device that is running. Without a recording process the state is idle, whatever the
// devices do.
MicrophoneState AudioMonitor::microphoneState() const {
    const bool recording = std::any_of(processes_.cbegin(), processes_.cend(), [](const auto& p) { return p.isRecording; });
    if (!recording) return MicrophoneState::idle;
    const bool capturing =
        std::any_of(devices_.cbegin(), devices_.cend(), [](const auto& d) { return d.isInput && d.isRunning; });
    return capturing ? MicrophoneState::capturing : MicrophoneState::open;
}

void AudioMonitor::setDevices(QList<AudioDeviceInfo> devices) {
    // The member is replaced before the signal goes out, so a slot that reads the monitor sees the
    // new list. The signal is sent on every pass, even when nothing has changed.
    devices_ = std::move(devices);
    emit devicesChanged();
}

void AudioMonitor::setProcesses(QList<AudioProcessInfo> processes) {
    processes_ = std::move(processes);
    emit processesChanged();
}

void AudioMonitor::refresh() {
    // A pass waits for the sound server and the file probe; a later tick would otherwise publish under it and
    // flicker.
    if (refreshing_) return;
    refreshing_ = true;
    // The pool task captures this local and not the monitor, so it reads no member from another
    // thread.
    auto system = readers_.audio;
    // The watcher belongs to the monitor and reports back on the monitor's thread, so the members
    // are changed on that thread alone. It is released with deleteLater() because the handler runs
    // inside its own signal.
    auto* watcher = new QFutureWatcher<Pass>(this);
    connect(watcher, &QFutureWatcher<Pass>::finished, this, [this, watcher] {
        watcher->deleteLater();
        Pass pass = watcher->result();
        setDevices(std::move(pass.devices));
        // Playing processes come first, then names regardless of case. This order is what both
        // publishing paths below pass on.
        std::stable_sort(pass.processes.begin(), pass.processes.end(),
                         [](const AudioProcessInfo& a, const AudioProcessInfo& b) {
                             if (a.isPlaying != b.isPlaying) return a.isPlaying;
                             return a.name.toLower() < b.name.toLower();
                         });
        // A set, because a process with several recording streams appears several times but needs
        // only one probe.
        QSet<qint32> recording;
        for (const auto& p : pass.processes)
            if (p.isRecording) recording.insert(p.pid);
        // With nothing recording there are no files to look for, so the pass ends here. This path
        // has to clear the flag itself, or every later refresh() would return at once.
        if (recording.isEmpty()) {
            setProcesses(std::move(pass.processes));
            refreshing_ = false;
            return;
        }
        // The provider is optional; without one the rates are empty, and no process gets a rate or
        // a refusal.
        const WriteRates rates = writeRateProvider ? writeRateProvider() : WriteRates{};
        // The list is shared with the callback because the probe may finish after this handler has
        // returned.
        auto processes = std::make_shared<QList<AudioProcessInfo>>(std::move(pass.processes));
        probeRecordingFiles(recording, [this, processes, rates, recording](QHash<qint32, QStringList> files) {
            for (auto& p : *processes) {
                // The match is by pid, so a playback entry of a process that also records
                // elsewhere receives the same rate and files.
                if (!recording.contains(p.pid)) continue;
                if (auto it = rates.rates.constFind(p.pid); it != rates.rates.cend()) p.writeRate = it.value();
                // Refused is set only when there is no rate, so the two never contradict each
                // other.
                p.writeRateRefused = !p.writeRate && rates.refused.contains(p.pid);
                p.openRecordingFiles = files.value(p.pid);
            }
            setProcesses(std::move(*processes));
            // Cleared after publishing, so a refresh() triggered by a slot of processesChanged
            // returns early and does not start a second pass in the middle of this one.
            refreshing_ = false;
        });
    });
    watcher->setFuture(QtConcurrent::run(core::workPool(), [system] {
        const platform::AudioSnapshot snap = system->snapshot();
        return Pass{devicesFrom(snap.devices), processesFrom(snap.clients)};
    }));
}

// Calls done with the media files each pid has open for writing. Within probeReuseMs of the last
// probe the answer comes from the published list and done runs before this function returns;
// otherwise it comes later, from the background task. Callers must be ready for both.
void AudioMonitor::probeRecordingFiles(const QSet<qint32>& pids,
                                       std::function<void(QHash<qint32, QStringList>)> done) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (lastFileProbe_ && lastFileProbe_->msecsTo(now) < probeReuseMs) {
        QHash<qint32, QStringList> reused;
        // processes_ still holds the previous pass here, since the new list is published only in
        // done. A pid that was not listed with files then gets no entry until the next real probe.
        for (const auto& p : processes_)
            if (pids.contains(p.pid) && !p.openRecordingFiles.isEmpty() && !reused.contains(p.pid))
                reused.insert(p.pid, p.openRecordingFiles);
        done(std::move(reused));
        return;
    }
    // The time is noted when the probe starts, so the reuse period includes the time the probe
    // itself takes.
    lastFileProbe_ = now;
    auto files = readers_.openFiles;
    core::runOffMain(
        this,
        [files, pids] {
            QHash<qint32, std::vector<platform::OpenFileReading>> open;
            for (const qint32 pid : pids) open.insert(pid, files->openFiles(pid, probeMaxDescriptor));
            return recordingFiles(open);
        },
        std::move(done));
}

// The entries are in lower case and without a dot, the form isMediaPath() looks up; a new one must
// be written the same way.
const QSet<QString>& AudioMonitor::mediaExtensions() {
    static const QSet<QString> extensions{
        QStringLiteral("m4a"), QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aiff"),
        QStringLiteral("aif"), QStringLiteral("caf"), QStringLiteral("aac"), QStringLiteral("flac"),
        QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("mov"), QStringLiteral("mp4"),
        QStringLiteral("m4v"), QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("wma"),
        QStringLiteral("amr"), QStringLiteral("3gp")};
    return extensions;
}

namespace {
std::optional<qint32> parsePid(QStringView value) {
    if (value.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    if (value[0] == QLatin1Char('+') || value[0] == QLatin1Char('-')) i = 1;
    if (i == value.size()) return std::nullopt;
    // Only plain digits may follow the one optional sign. toLongLong() alone would also accept
    // surrounding white space.
    for (qsizetype j = i; j < value.size(); ++j)
        if (value[j] < QLatin1Char('0') || value[j] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // Parsing in 64 bits first makes the range test possible: "2147483648" is a valid number but
    // gives nothing here.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) return std::nullopt;
    return static_cast<qint32>(n);
}
} // namespace

// Reads lines whose first character says what the rest is: p a process, a an access mode, n a file
// name. The pid and the access mode carry over to the names that follow. The lines "p42", "au" and
// "n/tmp/take.wav" give 42 one file; with "ar" in the middle they give none.
QHash<qint32, QStringList> AudioMonitor::parseRecordingFiles(const QString& output) {
    QHash<qint32, QStringList> result;
    std::optional<qint32> pid;
    bool writable = false;
    // Empty lines are dropped by the split, so reading the first character below is always within
    // the line.
    for (const QStringView line : QStringView(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QChar tag = line[0];
        const QStringView value = line.mid(1);
        if (tag == QLatin1Char('p')) {
            pid = parsePid(value);
            // A new process starts as not writable, so the last mode of the process before it
            // cannot leak into its files.
            writable = false;
        } else if (tag == QLatin1Char('a')) {
            writable = value.contains(QLatin1Char('w')) || value.contains(QLatin1Char('u'));
        } else if (tag == QLatin1Char('n')) {
            // After a pid that could not be parsed, names are ignored until the next process line.
            if (!pid || !writable) continue;
            const QString path = value.toString();
            if (isMediaPath(path)) result[*pid].append(path);
        }
    }
    return result;
}

// Applies the same rule as parseRecordingFiles() to readings that are already structured. A
// process without a matching file gets no key at all, and the caller's value() then yields an
// empty list.
QHash<qint32, QStringList> AudioMonitor::recordingFiles(const QHash<qint32, std::vector<platform::OpenFileReading>>& open) {
    QHash<qint32, QStringList> result;
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        for (const platform::OpenFileReading& file : it.value())
            if (file.writable && isMediaPath(file.path)) result[it.key()].append(file.path);
    return result;
}

bool AudioMonitor::isMediaPath(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place marks a hidden file and not an extension, so ".wav" does not match
    // while "take.WAV" does. A name ending in a dot has an empty extension and fails below.
    const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    return !extension.isEmpty() && mediaExtensions().contains(extension);
}

// Gives a short explanation for a known system client and nothing for others. Identifiers are
// compared whole and with case; only the simulator's are matched by their beginning, after the
// table has been searched.
std::optional<QString> AudioMonitor::systemClientNote(const std::optional<QString>& bundleID) {
    if (!bundleID || bundleID->isEmpty()) return std::nullopt;
    struct Row {
        QStringList ids;
        QString note;
    };
    // Built on the first call and kept. The search returns the first row that lists the
    // identifier, so an identifier repeated in a later row would never show that row's note.
    static const QList<Row> rows{
        // Linux: the sound server's application.id of the desktop's own audio clients.
        {{QStringLiteral("org.PulseAudio.pavucontrol"), QStringLiteral("com.saivert.pwvucontrol")},
         QStringLiteral("The volume control's level meters. It listens only to draw them and keeps nothing.")},
        {{QStringLiteral("org.gnome.VolumeControl"), QStringLiteral("org.mate.VolumeControl")},
         QStringLiteral("The desktop's volume control: its level meters and the sound when the volume changes.")},
        {{QStringLiteral("org.kde.kmixd"), QStringLiteral("org.kde.kmix")},
         QStringLiteral("KDE's volume mixer and its level meters.")},
        // macOS.
        {{QStringLiteral("com.apple.CoreSpeech")},
         QStringLiteral("Siri's wake-word listener. It waits for \"Hey Siri\" and keeps nothing.")},
        {{QStringLiteral("com.apple.assistantd"), QStringLiteral("com.apple.SiriNCService"), QStringLiteral("com.apple.Siri")},
         QStringLiteral("Siri. Records only while you are actually talking to it.")},
        {{QStringLiteral("com.apple.cmio.ContinuityCaptureAgent")},
         QStringLiteral("Continuity Camera \u2014 your iPhone offered as a microphone or camera.")},
        {{QStringLiteral("com.apple.avconferenced")}, QStringLiteral("FaceTime and AirPlay call audio.")},
        {{QStringLiteral("com.apple.accessibility.heard"), QStringLiteral("com.apple.universalaccessd")},
         QStringLiteral("Accessibility audio \u2014 Live Listen, VoiceOver and hearing features.")},
        {{QStringLiteral("com.apple.controlcenter")}, QStringLiteral("Control Center's sound and Now Playing controls.")},
        {{QStringLiteral("com.apple.audiomxd"), QStringLiteral("systemsoundserverd"), QStringLiteral("com.apple.mediaremoted")},
         QStringLiteral("A macOS audio service, not an app you started.")},
        {{QStringLiteral("com.apple.TelephonyUtilities")}, QStringLiteral("Phone and FaceTime call routing.")},
        {{QStringLiteral("com.apple.PowerChime")}, QStringLiteral("The chime when the power adapter is connected.")},
        {{QStringLiteral("com.apple.cloudpaird")}, QStringLiteral("Pairing for AirPods and other audio accessories.")},
    };
    for (const Row& row : rows)
        if (row.ids.contains(*bundleID)) return row.note;
    if (bundleID->startsWith(QStringLiteral("com.apple.CoreSimulator"))) return QStringLiteral("The iOS Simulator's audio bridge.");
    return std::nullopt;
}

} // namespace kestrova::hardware
