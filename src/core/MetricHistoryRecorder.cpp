#include "core/MetricHistoryRecorder.h"

#include "core/Log.h"
#include "core/StateFileRead.h"
#include "core/StateFileWrite.h"
#include "core/WorkPool.h"
#include "platform/Clock.h"
#include "platform/Port.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrova::core {
namespace {

QDateTime now() { return platform::port<platform::Clock>().now(); }

} // namespace

QString MetricHistoryRecorder::defaultPath() {
    return stateFilePath(StateFile::metricHistory); // empty without a data home: the history stays in memory
}

MetricHistoryRecorder::MetricHistoryRecorder(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(std::chrono::milliseconds(5000));
    connect(&saveTimer_, &QTimer::timeout, this, [this] {
        if (!pendingSnapshot_) return;
        const MetricHistoryArchive snapshot = std::move(*pendingSnapshot_);
        pendingSnapshot_.reset();
        QtConcurrent::run(core::workPool(), [snapshot, path = path_] { return write(snapshot, path); })
            .then(this, [this](bool ok) {
                if (!ok) logMetricHistorySaveFailed();
                emit saved(ok);
            });
    });
    load();
}

MetricHistoryRecorder::~MetricHistoryRecorder() = default;

void MetricHistoryRecorder::setSaveDelay(std::chrono::milliseconds delay) { saveTimer_.setInterval(delay); }

void MetricHistoryRecorder::load() {
    if (path_.isEmpty()) return;
    const StateLoad loaded =
        loadStateFile(path_, stateFileEntry(StateFile::metricHistory).maxBytes, QStringLiteral("storage"),
                      [this](const QByteArray& bytes, QString& reason) {
                          auto decoded = MetricHistoryArchive::decode(bytes);
                          if (decoded && decoded->version != MetricHistoryArchive::kVersion)
                              reason = QStringLiteral("it was written by another version");
                          if (!decoded || !reason.isEmpty()) return Decoded::unreadable;
                          archive_ = std::move(*decoded);
                          return Decoded::whole;
                      });
    // Kept where it is, the file would be written over by the next save.
    if (loaded.stuck())
        logMetricHistoryWriteError(QStringLiteral("the unreadable file could not be moved aside"));
    const QDateTime t = now();
    for (MetricHistory* h : {&archive_.cpu, &archive_.memory, &archive_.gpu}) {
        h->restoreOrder(t); // a file edited or written by another build may hold anything
        h->prune(t, kRetentionSeconds);
    }
}

void MetricHistoryRecorder::record(double cpu, double memory, std::optional<double> gpu) {
    const QDateTime t = now();
    archive_.cpu.add(cpu, t);
    archive_.memory.add(memory, t);
    if (gpu) archive_.gpu.add(*gpu, t);

    const qint64 m = MetricHistory::minuteNumber(t);
    if (!lastSavedMinute_ || *lastSavedMinute_ != m) {
        lastSavedMinute_ = m;
        // The new minute is stored with what it has so far; its samples keep accumulating, so its
        // final value is the mean of all of them.
        for (MetricHistory* h : {&archive_.cpu, &archive_.memory, &archive_.gpu}) h->storePendingProvisionally();
        for (MetricHistory* h : {&archive_.cpu, &archive_.memory, &archive_.gpu}) h->prune(t, kRetentionSeconds);
        scheduleSave();
    }
    emit archiveChanged();
}

void MetricHistoryRecorder::scheduleSave() {
    if (path_.isEmpty()) return;
    pendingSnapshot_ = archive_;
    saveTimer_.start(); // restarts: a save scheduled within the delay replaces the earlier one
}

void MetricHistoryRecorder::flushNow() {
    if (path_.isEmpty()) return;
    saveTimer_.stop();
    pendingSnapshot_.reset();
    archive_.cpu.flushPending();
    archive_.memory.flushPending();
    archive_.gpu.flushPending();
    emit archiveChanged();
    write(archive_, path_);
}

bool MetricHistoryRecorder::write(const MetricHistoryArchive& archive, const QString& path) {
    if (const auto error = writeStateFile(path, archive.encode())) {
        logMetricHistoryWriteError(*error);
        return false;
    }
    return true;
}

} // namespace kestrova::core
