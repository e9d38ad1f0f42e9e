#pragma once

#include "storage/StorageLocation.h"
#include "storage/StorageSnapshot.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <functional>

namespace kestrova::storage {

// (done, total), counted in catalogue locations.
using MeasurementProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Sizes the locations off the main thread in groups of three, one du run per group that has a folder
// present, keeping to each folder's own filesystem. After every group `progress` is posted to `context`'s
// thread, in order and never waited for; it is skipped once `context` is gone. Cancelling the future
// stops the measurement after the group under way, with no result. The snapshot's snapshot count is 0.
QFuture<StorageSnapshot> measureLocations(const QList<StorageLocation>& locations, QObject* context,
                                          MeasurementProgress progress);

// The capacities of the volume that holds the home folder; zeros where they cannot be read.
VolumeSpace dataVolumeSpace();

// The number of local snapshots of the system volume, counted off the main thread; 0 when unknown.
QFuture<std::int64_t> countLocalSnapshots();

// The number of lines of a `tmutil listlocalsnapshots` listing that name a Time Machine snapshot.
std::int64_t countTimeMachineListingLines(const QString& listing);

} // namespace kestrova::storage
