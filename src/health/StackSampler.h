#pragma once

#include "health/HealthIssue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kestrova::health {

// "sample-<reason>-<ISO stamp with ':' → '-'>.txt"
QString sampleFileName(const QString& reason, const QDateTime& now);

// Starts a stack sample of this process into `folder` and returns the file's path without waiting: eu-stack
// three times a second apart, or gdb once when eu-stack is missing; each run is killed after 30 s.
// Absent when neither tool is installed. Prunes the folder's samples after launching.
std::optional<QString> captureSample(const QString& folder, const QString& reason, const QDateTime& now,
                                     const CapturePolicy& policy = {});

// Sample names past the newest `policy.keep`, given (name, date) pairs; equal dates keep their order.
QStringList staleSamples(const QList<std::pair<QString, QDateTime>>& samples, const CapturePolicy& policy);

// Removes stale samples, then the oldest of the rest down to 8 MiB. Only regular files "sample-*.txt" count.
void pruneDiagnostics(const QString& folder, const CapturePolicy& policy = {});

// The newest regular "sample-*.txt" of the folder by modification date, or absent.
std::optional<QString> latestSample(const QString& folder);

constexpr std::int64_t sampleBudgetBytes = 8388608;

} // namespace kestrova::health
