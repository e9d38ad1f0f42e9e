#pragma once

#include "core/MetricHistoryArchive.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace kestrova::core {

// Keeps the seven-day per-minute archive of processor, memory and GPU load: once per wall-clock
// minute it closes the minutes, prunes and saves about 5 s later off the main thread; flushNow
// writes at quit. Main thread only.
class MetricHistoryRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr double kRetentionSeconds = 604800;

    // $XDG_DATA_HOME/Kestrova/metric-history.json; empty when the system names no data folder.
    static QString defaultPath();

    // Loads and prunes the archive at `path`; an empty path keeps the archive in memory only. A file
    // that cannot be used is moved aside to "<path>.corrupt" so nothing is lost when the next save
    // replaces it.
    explicit MetricHistoryRecorder(QString path = defaultPath(), QObject* parent = nullptr);
    ~MetricHistoryRecorder() override;

    const MetricHistoryArchive& archive() const { return archive_; }
    QString path() const { return path_; }

    void record(double cpu, double memory, std::optional<double> gpu = std::nullopt);
    // Replaces any pending delayed save with one of the archive as it is now.
    void scheduleSave();
    // Closes the pending minutes and writes synchronously (quit).
    void flushNow();

    // Writes atomically, creating the folder; false (and a log line) on failure. Any thread.
    static bool write(const MetricHistoryArchive& archive, const QString& path);

    // Tests shorten the save delay; the program keeps 5 s.
    void setSaveDelay(std::chrono::milliseconds delay);

signals:
    void archiveChanged();
    // A delayed save finished writing.
    void saved(bool ok);

private:
    void load();

    MetricHistoryArchive archive_;
    const QString path_;
    std::optional<qint64> lastSavedMinute_;
    QTimer saveTimer_;
    std::optional<MetricHistoryArchive> pendingSnapshot_;
};

} // namespace kestrova::core
