#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kestrova::core {

// Bytes allocated on disk per path, keyed by the path exactly as it was passed in.
using DiskUsageTable = QHash<QString, std::uint64_t>;

constexpr int diskUsageBatchPaths = 200;
constexpr std::int64_t diskUsageBatchBytes = 262144;

// Splits paths into command-line batches (≤ 200 paths, ≤ 262,144 bytes counting UTF-8 length + 1 each),
// keeping their order; a single over-long path forms a batch of its own.
QList<QStringList> diskUsageBatches(const QStringList& paths);

// Parses `du -sk -0` output: NUL-ended records "<KiB>\t<path>", split at the first tab, path untouched.
// Keys are the raw path bytes; sizes are KiB × 1024.
QHash<QByteArray, std::uint64_t> parseDiskUsageOutput(const QByteArray& output);

// Sizes files and folders with /usr/bin/du through Shell::shared(), one batch after another. Never fails:
// paths that are not absolute, or whose batch failed, are simply absent (each failed batch logs one line).
QFuture<DiskUsageTable> measureDiskUsage(const QStringList& paths);

// Whether du walks into filesystems mounted inside a measured folder (du -x keeps to the folder's own).
enum class DiskUsageScope { crossMounts, oneFileSystem };
QFuture<DiskUsageTable> measureDiskUsage(const QStringList& paths, DiskUsageScope scope);

} // namespace kestrova::core
