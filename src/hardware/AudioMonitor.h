#pragma once

#include "core/TimedMonitor.h"
#include "platform/AudioSystem.h"
#include "platform/ProcessOpenFiles.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::hardware {

struct AudioDeviceInfo {
    quint32 id = 0;
    QString name;
    QString transport;
    bool isInput = false;
    bool isOutput = false;
    bool isDefaultOutput = false;
    bool isDefaultInput = false;
    bool isRunning = false;
    double sampleRate = 0;
    quint32 bitDepth = 0;
    quint32 channelCount = 0;
    std::optional<float> volume;
    bool isMuted = false;
    bool operator==(const AudioDeviceInfo&) const = default;
};

struct AudioProcessInfo {
    quint32 id = 0;
    qint32 pid = 0;
    QString name;
    std::optional<QString> bundleID;
    bool isPlaying = false;
    bool isRecording = false;
    std::optional<double> writeRate;
    QStringList openRecordingFiles;
    // The desktop entry of the application the process belongs to, for its icon; empty when unknown.
    QUrl appUrl;
    // Linux refused the process's disk counters, so no write rate will ever come.
    bool writeRateRefused = false;
    bool operator==(const AudioProcessInfo&) const = default;
};

enum class MicrophoneState { idle, open, capturing };

// What the disk activity monitor knows of the recording processes' writes.
struct WriteRates {
    QHash<qint32, double> rates;
    QSet<qint32> refused; // processes whose counters Linux would not give
};

// What a pass reads: the sound server, and the recorders' open files. Both are set.
struct AudioMonitorReaders {
    std::shared_ptr<platform::AudioSystem> audio;
    std::shared_ptr<platform::ProcessOpenFiles> openFiles;
};

// The audio device and audio-client sampler.
class AudioMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The audio monitor is one of the program's services")
public:
    explicit AudioMonitor(AudioMonitorReaders readers, QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // One pass: the sound server read off the main thread, then publication. A tick that arrives while a
    // pass runs is skipped.
    void refresh();
    bool isRefreshing() const { return refreshing_; }

    const QList<AudioDeviceInfo>& devices() const { return devices_; }
    const QList<AudioProcessInfo>& processes() const { return processes_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    const std::optional<QDateTime>& lastFileProbe() const { return lastFileProbe_; }

    std::optional<AudioDeviceInfo> defaultOutput() const;
    std::optional<AudioDeviceInfo> defaultInput() const;
    QList<AudioProcessInfo> playingProcesses() const;
    MicrophoneState microphoneState() const;

    // Write rates by process, asked once per pass in which some process records; set by the container.
    std::function<WriteRates()> writeRateProvider;

    // The recording-file probe: media files the processes hold open for writing (descriptors 0…255), reusing
    // the published lists within 6 s of the last run. Calls back on the main thread, never with an error.
    void probeRecordingFiles(const QSet<qint32>& pids, std::function<void(QHash<qint32, QStringList>)> done);
    // The field output of `lsof -F pan`: the same files from the tool's text.
    static QHash<qint32, QStringList> parseRecordingFiles(const QString& output);
    // The writable media files among each process's open descriptors.
    static QHash<qint32, QStringList> recordingFiles(const QHash<qint32, std::vector<platform::OpenFileReading>>& open);
    // A media file's extension follows the last dot of its last component; a dot-file such as ".wav" has none.
    static bool isMediaPath(const QString& path);
    static std::optional<QString> systemClientNote(const std::optional<QString>& bundleID);
    static const QSet<QString>& mediaExtensions();

    static constexpr int probeMaxDescriptor = 255;
    static constexpr qint64 probeReuseMs = 6000;

    // For tests: publish lists as a pass would.
    void setProcesses(QList<AudioProcessInfo> processes);
    void setDevices(QList<AudioDeviceInfo> devices);

signals:
    void devicesChanged();
    void processesChanged();

private:
    AudioMonitorReaders readers_;
    QTimer timer_;
    QList<AudioDeviceInfo> devices_;
    QList<AudioProcessInfo> processes_;
    std::optional<QString> lastError_;
    std::optional<QDateTime> lastFileProbe_;
    bool refreshing_ = false;
};

} // namespace kestrova::hardware
