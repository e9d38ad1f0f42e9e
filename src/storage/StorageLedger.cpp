/*
 * Keeps a list of folder-size snapshots, oldest first, adds to it on timers, on wake and on
 * request, and derives the size, change and free-space answers from it. A measurement runs from
 * runMeasurement through measureLocations and the local snapshot count to finish, which appends,
 * trims, saves and then signals. scanning_ is the gate: it is raised before the work starts and
 * lowered only when finish or the cancel handler has run. start has to load the history before the
 * timers run, since the age of the newest snapshot decides whether a check measures.
 */
#include "storage/StorageLedger.h"

#include "core/Formatters.h"
#include "core/LifecycleLog.h"
#include "core/Log.h"
#include "core/StateFileRead.h"
#include "core/StateFileWrite.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "platform/PowerSource.h"
#include "platform/SystemPowerEvents.h"
#include "storage/StorageCatalogue.h"
#include "storage/StorageHistory.h"
#include "storage/StorageMeasurement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>

namespace kestrova::storage {
using core::lifecycle;

namespace {

// Negates in unsigned arithmetic, because negating the smallest int64 as a signed value would
// overflow. For -5 the cast gives 2^64 - 5, and 0 minus that wraps to 5.
std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

} // namespace

StorageLedger::StorageLedger(QObject* parent) : StorageLedger(storageCatalogue(), parent) {}

StorageLedger::StorageLedger(QList<StorageLocation> locations, QObject* parent)
    : QObject(parent), locations_(std::move(locations)) {
    qCDebug(lifecycle).noquote() << "StorageLedger constructed";
    launchCheck_.setSingleShot(true);
    launchCheck_.setInterval(std::chrono::seconds(static_cast<int>(launchCheckDelay)));
    timer_.setInterval(std::chrono::seconds(static_cast<int>(checkInterval)));
    // Whole-second accuracy is plenty for an interval of hours and lets the system group wake-ups.
    timer_.setTimerType(Qt::VeryCoarseTimer);
    // Both timers end in the same check, which goes by the age of the newest snapshot, so a launch
    // check and a periodic tick close together do not measure twice.
    connect(&launchCheck_, &QTimer::timeout, this, &StorageLedger::measureIfDue);
    connect(&timer_, &QTimer::timeout, this, &StorageLedger::measureIfDue);
    // A du run may take a minute and a half: a quit does not wait for the rest of the catalogue.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StorageLedger::cancelMeasurement);
}

void StorageLedger::start() {
    qCDebug(lifecycle).noquote() << "StorageLedger start";
    // A second pass would register another wake observer and load the file over the history in
    // memory.
    if (started_) return;
    started_ = true;
    // Loaded before any check can run: with an empty list measureIfDue measures at once, and the
    // save that follows would replace the stored history with a single snapshot.
    loadHistory();
    launchCheck_.start();
    timer_.start();
    // Neither timer counts the time the machine sleeps, so a wake checks at once.
    platform::port<platform::SystemPowerEvents>().observeWake([self = QPointer<StorageLedger>(this)] {
        // The observer holds only a weak pointer, so a wake after the ledger is destroyed does
        // nothing.
        if (self) self->measureIfDue();
    });
}

std::optional<QString> StorageLedger::historyPath() const {
    QString path = core::stateFilePath(core::StateFile::storageHistory);
    // Without a path both loadHistory and save return quietly, and the history lives in memory
    // only.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

// Nothing here sorts the list. It must come oldest first, because last() is taken as the newest
// snapshot and finish trims from the front.
void StorageLedger::setSnapshots(QList<StorageSnapshot> snapshots) {
    snapshots_ = std::move(snapshots);
    emit snapshotsChanged();
}

void StorageLedger::loadHistory() {
    const auto path = historyPath();
    if (!path) return;
    QDir().mkpath(QFileInfo(*path).path());
    const core::StateLoad loaded =
        core::loadStateFile(*path, core::stateFileEntry(core::StateFile::storageHistory).maxBytes,
                            QStringLiteral("storage"), [this](const QByteArray& bytes, QString&) {
                                // A failed decode leaves the list untouched at this point; the
                                // outcome check after the load empties it.
                                auto decoded = decodeStorageHistory(bytes);
                                if (!decoded) return core::Decoded::unreadable;
                                setSnapshots(std::move(*decoded));
                                return core::Decoded::whole;
                            });
    // Set by this load alone, so once it is true every later save of this ledger is refused.
    historyStuck_ = loaded.stuck();
    // A missing file is a normal first run and keeps whatever is in memory. Any outcome other than
    // read or absent starts from an empty list.
    if (loaded.outcome != core::StateLoad::Outcome::read &&
        loaded.outcome != core::StateLoad::Outcome::absent)
        setSnapshots({});
}

// Writes the whole list each time. After a failed write the snapshots stay in memory, so the next
// save that succeeds includes them.
void StorageLedger::save() {
    const auto path = historyPath();
    if (!path) return;
    const QString prefix = QStringLiteral("Could not save the storage history: ");
    // The next save would destroy what the unreadable file held.
    if (historyStuck_) {
        setLastError(prefix + QStringLiteral("the earlier, unreadable file could not be kept aside."));
        return;
    }
    if (const auto error = core::writeStateFile(*path, encodeStorageHistory(snapshots_)))
        setLastError(prefix + *error);
}

// With no history it measures at once; otherwise the age of the newest snapshot decides. One taken
// 7 hours ago (25200 s) is past checkInterval and is measured again on mains power, but on battery
// it is still under batteryInterval (86400 s) and is left.
void StorageLedger::measureIfDue() {
    if (snapshots_.isEmpty()) {
        runMeasurement(false);
        return;
    }
    const double age = snapshots_.last().takenAt.msecsTo(platform::port<platform::Clock>().now()) / 1000.0;
    // A snapshot dated in the future (a clock that was wrong) would otherwise stop every measurement.
    if (age >= 0) {
        if (age < checkInterval) return;
        if (age < batteryInterval && platform::port<platform::PowerSource>().onBattery()) return;
    }
    runMeasurement(false);
}

// userInitiated does not change the measuring, only whether finish reports a result. Since
// scanning_ stays true through the local snapshot count as well, a request made between the two
// stages is dropped too.
void StorageLedger::runMeasurement(bool userInitiated) {
    if (scanning_) return;
    setScanning(true);
    setProgress(ui::ScanProgress::determinate(0, static_cast<int>(locations_.size())));
    QPointer<StorageLedger> self(this);
    measuring_ = measureLocations(locations_, this, [self](std::int64_t done, std::int64_t total) {
        if (self) self->reportProgress(done, total);
    });
    measuring_
        .then(this,
              [this, userInitiated](StorageSnapshot snapshot) {
                  // The measured snapshot arrives with a count of 0, so the real count is fetched
                  // in a second job and filled in before finish stores it. The lambda is mutable
                  // so that its own copy can be changed and moved on.
                  countLocalSnapshots().then(this, [this, userInitiated, snapshot](std::int64_t count) mutable {
                      snapshot.volume.localSnapshotCount = count;
                      finish(std::move(snapshot), userInitiated);
                  });
              })
        .onCanceled(this, [this] {
            // A part measurement is no snapshot: it would read as folders that shrank. Nothing is stored.
            setProgress(ui::ScanProgress::indeterminate());
            setScanning(false);
        });
}

void StorageLedger::cancelMeasurement() {
    // Qt 6.4 walks a future's continuation chain on every cancel, through raw pointers that outlive the
    // continuations once they have run: cancelling a measurement that has already finished reads freed
    // memory (the quit after a long session crashed here). Only a measurement still under way is cancelled.
    if (!scanning_ || measuring_.isFinished()) return;
    // This only asks for the stop: measureFrom looks at the flag between groups, and scanning_
    // stays true until the cancel handler runs.
    measuring_.cancel();
}

// The total is raised to at least 0 first, because std::clamp needs a lower bound no greater than
// the upper. 12 of 10 becomes 10 of 10, and 5 of -1 becomes 0 of 0.
void StorageLedger::reportProgress(std::int64_t done, std::int64_t total) {
    const std::int64_t t = std::max<std::int64_t>(total, 0);
    const std::int64_t d = std::clamp<std::int64_t>(done, 0, t);
    setProgress(ui::ScanProgress::determinate(static_cast<int>(d), static_cast<int>(t)));
}

void StorageLedger::finish(StorageSnapshot snapshot, bool userInitiated) {
    // Read before the move below, which takes the sizes out of the parameter.
    const qsizetype measured = snapshot.sizes.size();
    snapshots_.append(std::move(snapshot));
    // Drops the oldest entries: 181 snapshots against a limit of 180 remove one from the front.
    if (snapshots_.size() > historyLimit) snapshots_.remove(0, snapshots_.size() - historyLimit);
    emit snapshotsChanged();
    // Cleared before the save, so that an error left afterwards belongs to this save.
    setLastError(std::nullopt);
    save();
    setProgress(ui::ScanProgress::indeterminate());
    if (userInitiated) {
        if (onUserScanCompleted) onUserScanCompleted();
        // Built after the append, so outcomeDetail already compares against the snapshot just
        // taken.
        lastResult_ = ui::ActionOutcome::make(
            ui::ActionTier::resolve, QStringLiteral("Storage measured"),
            ui::ActionValue::makeCounting(
                double(measured), measured == 1 ? QStringLiteral("item") : QStringLiteral("items"), 0),
            outcomeDetail());
        emit lastResultChanged();
    }
    // Lowered before measurementFinished, so a listener finds the result in place and can start
    // another measurement straight away.
    setScanning(false);
    emit measurementFinished();
}

std::optional<QString> StorageLedger::outcomeDetail() const {
    const auto week = comparison(7);
    if (!week) return QStringLiteral("First snapshot — nothing to compare against yet");
    // A week without a change of 100 MiB or more has nothing to name.
    if (week->changes.isEmpty()) return std::nullopt;
    // The changes are sorted by size regardless of sign, so a loss of 300 MiB is named ahead of a
    // growth of 200 MiB. The verb carries the direction and the number is shown without a sign.
    const StorageChange& largest = week->changes.first();
    return largest.location.label +
           (largest.deltaBytes < 0 ? QStringLiteral(" shrank by ") : QStringLiteral(" grew by ")) +
           core::formatBytes(magnitude(largest.deltaBytes));
}

// Like the two setters below, signals only on a real change, so repeated values do not re-evaluate
// bindings.
void StorageLedger::setScanning(bool scanning) {
    if (scanning_ == scanning) return;
    scanning_ = scanning;
    emit isScanningChanged();
}

void StorageLedger::setProgress(const ui::ScanProgress& progress) {
    if (progress_ == progress) return;
    progress_ = progress;
    emit scanProgressChanged();
}

void StorageLedger::setLastError(std::optional<QString> error) {
    if (lastError_ == error) return;
    lastError_ = std::move(error);
    emit lastErrorChanged();
}

// Worked out on first use and then kept, which holds because locations_ is set only in the
// constructor. Code that changes locations_ later must reset rootPaths_.
const QSet<QString>& StorageLedger::rootPaths() const {
    if (!rootPaths_) rootPaths_ = topLevelPaths(locations_);
    return *rootPaths_;
}

std::optional<StorageSnapshot> StorageLedger::latestSnapshot() const {
    if (snapshots_.isEmpty()) return std::nullopt;
    return snapshots_.last();
}

// Compares the newest snapshot with the latest one at least `days` old, or with the oldest when
// none reaches back that far. With snapshots 10, 8, 3 and 0 days old, 7 days picks the one of 8;
// with only 3 and 0, it picks the one of 3, so from and to may span less than was asked.
std::optional<StorageComparison> StorageLedger::comparison(int days) const {
    if (snapshots_.size() < 2) return std::nullopt;
    const StorageSnapshot& newest = snapshots_.last();
    const QDateTime cutoff = platform::port<platform::Clock>().now().addSecs(-qint64(days) * 86400);
    const StorageSnapshot* baseline = &snapshots_.first();
    for (qsizetype i = snapshots_.size() - 1; i >= 0; --i) {
        const StorageSnapshot& s = snapshots_[i];
        // The second test matters when the newest snapshot is itself older than the cutoff: it
        // must not become its own baseline.
        if (s.takenAt <= cutoff && s.takenAt < newest.takenAt) {
            baseline = &s;
            break;
        }
    }
    // The fallback to the first snapshot has not been checked against the newest; after a clock
    // change it can carry the same or a later time.
    if (!(baseline->takenAt < newest.takenAt)) return std::nullopt;

    StorageComparison result;
    result.from = baseline->takenAt;
    result.to = newest.takenAt;
    const QSet<QString>& roots = rootPaths();
    for (const StorageLocation& l : locations_) {
        const auto before = baseline->sizes.constFind(l.path);
        const auto after = newest.sizes.constFind(l.path);
        // A folder sized in only one of the two snapshots has no known change; counting the
        // missing size as 0 would report its whole size as growth.
        if (before == baseline->sizes.cend() || after == newest.sizes.cend()) continue;
        // The unsigned difference wraps and the cast restores the sign: 200 - 300 becomes -100.
        const std::int64_t delta = static_cast<std::int64_t>(*after - *before);
        // Added before the threshold test, so a change too small to be listed still counts towards
        // the sum.
        if (roots.contains(l.path)) result.explainedDelta += delta;
        if (magnitude(delta) >= std::uint64_t(changeThreshold))
            result.changes.append({l, *before, *after, delta});
    }
    std::stable_sort(result.changes.begin(), result.changes.end(),
                     [](const StorageChange& a, const StorageChange& b) {
                         return magnitude(a.deltaBytes) > magnitude(b.deltaBytes);
                     });
    result.freeSpaceDelta =
        static_cast<std::int64_t>(newest.volume.availableBytes - baseline->volume.availableBytes);
    return result;
}

// Fills before and after with the same size and a delta of 0, to reuse the change row for a plain
// size. Folders that are absent or empty are left out, and the largest comes first, an order the
// candidate lists below keep.
QList<StorageChange> StorageLedger::latestSizes() const {
    QList<StorageChange> rows;
    if (snapshots_.isEmpty()) return rows;
    const auto& sizes = snapshots_.last().sizes;
    for (const StorageLocation& l : locations_) {
        const auto it = sizes.constFind(l.path);
        if (it != sizes.cend() && *it > 0) rows.append({l, *it, *it, 0});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StorageChange& a, const StorageChange& b) { return a.after > b.after; });
    return rows;
}

QList<StorageChange> StorageLedger::reclaimCandidates() const {
    QList<StorageChange> rows;
    for (const StorageChange& c : latestSizes())
        if (c.location.method.kind == ReclaimMethod::Kind::trashContents &&
            c.location.rank != core::ReclaimRank::protected_ && c.after >= std::uint64_t(changeThreshold))
            rows.append(c);
    return rows;
}

// Takes no trashContents row, so nothing appears both here and in reclaimCandidates. Rows for
// review are dropped from holdsState upwards, which relies on the order of the ranks; other
// methods pass at any rank.
QList<StorageChange> StorageLedger::handOffCandidates() const {
    QList<StorageChange> rows;
    for (const StorageChange& c : latestSizes()) {
        if (c.after < handOffThreshold || c.location.method.kind == ReclaimMethod::Kind::trashContents)
            continue;
        if (c.location.method.kind == ReclaimMethod::Kind::review &&
            c.location.rank >= core::ReclaimRank::holdsState)
            continue;
        rows.append(c);
    }
    return rows;
}

std::uint64_t StorageLedger::rebuildableTotal() const {
    // Every row graded to rebuild counts, wherever it sits (the Trash lies inside the protected application
    // data), except one inside another such row, whose bytes that row already holds.
    QList<StorageChange> rebuilds;
    for (const StorageChange& c : latestSizes())
        if (c.location.rank == core::ReclaimRank::rebuilds) rebuilds.append(c);
    std::uint64_t total = 0;
    for (const StorageChange& c : rebuilds) {
        const QString path = c.path();
        const bool nested = std::any_of(rebuilds.cbegin(), rebuilds.cend(), [&](const StorageChange& other) {
            const QString outer = other.path();
            // The slash keeps siblings apart: /a/cache holds /a/cache/x but not /a/cache-old. With
            // 2 GiB at /a/cache and 1 GiB at /a/cache/x, the total is 2 GiB.
            return outer != path && path.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
        });
        if (!nested) total += c.after;
    }
    return total;
}

std::optional<StorageLocation> StorageLedger::locationForPath(const QString& path) const {
    for (const StorageLocation& l : locations_)
        if (l.path == path) return l;
    return std::nullopt;
}

QList<double> StorageLedger::freeSpaceSeries() const {
    QList<double> series;
    for (const StorageSnapshot& s : snapshots_)
        series.append(double(s.volume.availableBytes));
    return series;
}

// Gives no range below three points. Otherwise it pads the extremes by 15% of their spread, so 100
// to 200 becomes 85 to 215, and the lower end stops at 0.
std::optional<std::pair<double, double>> StorageLedger::freeSpaceDomain() const {
    const QList<double> series = freeSpaceSeries();
    if (series.size() < 3) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(series.cbegin(), series.cend());
    if (*lo < *hi) {
        const double pad = (*hi - *lo) * 0.15;
        return std::pair{std::max(*lo - pad, 0.0), *hi + pad};
    }
    // A flat series has no spread to pad, so one GiB on either side keeps the range from having
    // zero height.
    constexpr double gib = 1073741824.0;
    return std::pair{std::max(*lo - gib, 0.0), *hi + gib};
}

} // namespace kestrova::storage
