/*
 * Samples block-storage counters on a background thread and turns the difference between
 * successive samples into published drive records. refresh runs takeSample on copies of the known
 * names and mounts; applySample then stores what came back and works out the elapsed time, and
 * apply builds the drives. sampling_ and pending_ keep these samples one at a time, while
 * volumesGeneration_ tells a separate volume read that newer volumes have arrived. The previous
 * counters and time may be replaced only after apply has used them.
 */
#include "disks/DriveMonitor.h"

#include "core/LifecycleLog.h"
#include "core/RunOffMain.h"
#include "disks/DriveProbes.h"
#include "platform/BlockStorage.h"
#include "platform/Clock.h"
#include "platform/Port.h"

#include <QPointer>
#include <algorithm>

namespace kestrova::disks {
using core::lifecycle;

namespace {

QSet<QString> keySet(const QHash<QString, DriveCounters>& counters) {
    QSet<QString> names;
    names.reserve(counters.size());
    for (auto it = counters.cbegin(); it != counters.cend(); ++it) names.insert(it.key());
    return names;
}

// Drops the entries of drives that are no longer known. erase already returns the following
// iterator, so only the kept branch steps forward.
template <class Map>
void keepOnly(Map& map, const QHash<QString, DriveIdentity>& known) {
    for (auto it = map.begin(); it != map.end();) it = known.contains(it.key()) ? std::next(it) : map.erase(it);
}

} // namespace

DriveMonitor::DriveMonitor(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "DriveMonitor constructed";
}

DriveMonitor::~DriveMonitor() = default;

void DriveMonitor::start(double seconds) {
    timer_.stop();
    // The watch is in place before the first sample, so a mount made during that sample is
    // noticed.
    installMountObservers();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "DriveMonitor start" << seconds;
}

void DriveMonitor::stop() {
    // The mount watch stays: a change while stopped still makes the next sample a full one.
    timer_.stop();
    qCDebug(lifecycle).noquote() << "DriveMonitor stop";
}

void DriveMonitor::installMountObservers() {
    // A repeated start keeps the existing watch.
    if (mountWatch_) return;
    watchedStorage_ = platform::portShared<platform::BlockStorage>();
    // The QPointer turns null when the monitor is destroyed, so a late notification does nothing.
    QPointer<DriveMonitor> self(this);
    mountWatch_ = std::shared_ptr<platform::BlockStorage::Watch>(watchedStorage_->watchChanges([self] {
        if (!self) return;
        // Set before refresh is called: if a sample is already running, the flag stays up for the
        // pending one.
        self->needsFullEnumeration_ = true;
        self->refresh();
    }));
}

DriveMonitor::Sample DriveMonitor::takeSample(platform::BlockStorage& storage, const platform::Clock& clock, bool full,
                                              const QSet<QString>& knownNames, const QSet<QString>& knownMounts) {
    Sample s;
    s.counters = readDriveCounters(storage);
    // Stamped at the reading, not when the main thread gets to it.
    s.takenAt = clock.steady();
    s.takenAtWall = clock.now();
    s.mounts = mountedDiskDevices(storage);
    // Returning here leaves identities and volumes unset, and applySample then keeps the stored
    // ones. Comparing names rather than counts catches a swap: known {sda, sdb} against counters
    // {sda, sdc} leads to a full read.
    if (!full && keySet(s.counters) == knownNames && s.mounts == knownMounts) return s;
    s.identities = readDriveIdentities(storage);
    s.volumes = readDriveVolumes(storage);
    return s;
}

void DriveMonitor::refresh() {
    if (sampling_) {
        // A flag, not a count: several calls during one sample lead to a single further sample.
        pending_ = true;
        return;
    }
    sampling_ = true;
    const bool full = needsFullEnumeration_;
    // Cleared before the sample starts, so a change reported while it runs sets the flag again and
    // is not lost.
    needsFullEnumeration_ = false;
    QSet<QString> known;
    known.reserve(identities_.size());
    for (auto it = identities_.cbegin(); it != identities_.cend(); ++it) known.insert(it.key());
    // The ports are taken here, on the main thread, so a test's stand-ins are the ones read.
    auto storage = platform::portShared<platform::BlockStorage>();
    auto clock = platform::portShared<platform::Clock>();
    core::runOffMain(
        this,
        [storage, clock, full, known, mounts = mountedDevices_] {
            return takeSample(*storage, *clock, full, known, mounts);
        },
        [this](const Sample& sample) {
            applySample(sample);
            // Must come before the refresh below, which would otherwise only mark itself pending
            // again.
            sampling_ = false;
            if (pending_) {
                pending_ = false;
                refresh();
            }
        });
}

void DriveMonitor::applySample(const Sample& sample) {
    if (sample.identities) identities_ = *sample.identities;
    if (sample.volumes) {
        volumes_ = *sample.volumes;
        ++volumesGeneration_;
    }
    mountedDevices_ = sample.mounts;
    double elapsed = 0;
    if (previousSampleAt_) elapsed = std::chrono::duration<double>(sample.takenAt - *previousSampleAt_).count();
    // A gap of 61 seconds is treated like the first sample: rates are zero and the trackers are
    // left alone. Exactly 60 seconds still counts.
    if (elapsed > maximumElapsedSeconds) elapsed = 0;
    apply(sample.counters, sample.takenAtWall, elapsed);
    previousCounters_ = sample.counters;
    previousSampleAt_ = sample.takenAt;
}

void DriveMonitor::apply(const QHash<QString, DriveCounters>& counters, const QDateTime& now, double elapsed) {
    QList<Drive> drives;
    qint64 images = 0;
    for (auto it = identities_.cbegin(); it != identities_.cend(); ++it) {
        const QString& name = it.key();
        const DriveIdentity& id = it.value();
        // Disk images are counted but get no record, history or tracker.
        if (id.bus == DriveBus::virtual_) {
            ++images;
            continue;
        }
        const auto current = counters.constFind(name);
        // A drive without counters in this sample is left out of the list, yet keeps its history,
        // peak and tracker, because the clean-up below goes by identities.
        if (current == counters.cend()) continue;
        const auto previous = previousCounters_.constFind(name);
        // A rate needs the drive in both samples, so a newly attached one starts at zero.
        const DriveRates rates = previous != previousCounters_.cend() && elapsed > 0
                                     ? DriveRates::between(*previous, *current, elapsed)
                                     : DriveRates{};
        TransferTracker& tracker = trackers_[name];
        if (elapsed > 0) tracker.update(rates, elapsed, now);
        auto& [read, write] = history_[name];
        // Both lists gain a point per sample, even when nothing was measured, so equal indexes
        // mean the same sample. The 61st point pushes out the oldest.
        read.append(rates.readBytesPerSecond);
        write.append(rates.writeBytesPerSecond);
        while (read.size() > historyLimit) read.removeFirst();
        while (write.size() > historyLimit) write.removeFirst();
        double& peak = peaks_[name];
        // The peak is of combined traffic within one sample: reading 30 and writing 20 gives 50,
        // not the sum of two separate peaks.
        peak = std::max(peak, rates.readBytesPerSecond + rates.writeBytesPerSecond);

        Drive d;
        d.bsdName = id.bsdName;
        d.name = id.name;
        d.bus = id.bus;
        d.medium = id.medium;
        d.isInternal = id.isInternal;
        d.isRemovable = id.isRemovable;
        d.capacityBytes = id.capacityBytes;
        d.volumes = volumes_.value(name);
        d.rates = rates;
        d.readHistory = read;
        d.writeHistory = write;
        d.peakBytesPerSecond = peak;
        d.activeTransfer = tracker.current;
        d.lastTransfer = tracker.last;
        drives.append(std::move(d));
    }
    driveOrder(drives);
    drives_ = std::move(drives);
    diskImageCount_ = images;
    keepOnly(trackers_, identities_);
    keepOnly(history_, identities_);
    keepOnly(peaks_, identities_);
    emit drivesChanged();
}

void DriveMonitor::driveOrder(QList<Drive>& drives) {
    std::stable_sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) {
        if (a.isInternal != b.isInternal) return a.isInternal;
        const double ra = a.rates.readBytesPerSecond + a.rates.writeBytesPerSecond;
        const double rb = b.rates.readBytesPerSecond + b.rates.writeBytesPerSecond;
        // Idle drives tie at zero and fall through to the name.
        if (ra != rb) return ra > rb;
        return a.displayName().toLower() < b.displayName().toLower();
    });
}

void DriveMonitor::refreshVolumes() {
    auto storage = platform::portShared<platform::BlockStorage>();
    using Result = QPair<QHash<QString, QList<DriveVolume>>, QSet<QString>>;
    // Noted before the read begins. If it starts at 4 and a full sample raises the member to 5
    // meanwhile, the result is discarded.
    const quint64 generation = volumesGeneration_;
    core::runOffMain(
        this, [storage] { return Result{readDriveVolumes(*storage), mountedDiskDevices(*storage)}; },
        [this, generation](const Result& result) {
            // A full sample that finished meanwhile read newer volumes.
            if (generation != volumesGeneration_) {
                emit volumesRefreshed();
                return;
            }
            volumes_ = result.first;
            // Raised here as well, so an overlapping volume refresh that finishes later discards
            // its own result.
            ++volumesGeneration_;
            // Stored with the volumes, so the next sample's comparison does not take the same
            // mounts for a new change.
            mountedDevices_ = result.second;
            // Records are patched in place and not sorted again, even if a new volume name changes
            // a title; the next sample sorts them.
            for (Drive& d : drives_) d.volumes = volumes_.value(d.bsdName);
            emit drivesChanged();
            emit volumesRefreshed();
        });
}

double DriveMonitor::totalReadRate() const {
    double sum = 0;
    for (const Drive& d : drives_) sum += d.rates.readBytesPerSecond;
    return sum;
}

double DriveMonitor::totalWriteRate() const {
    double sum = 0;
    for (const Drive& d : drives_) sum += d.rates.writeBytesPerSecond;
    return sum;
}

QList<Drive> DriveMonitor::transferringDrives() const {
    QList<Drive> result;
    for (const Drive& d : drives_)
        if (d.activeTransfer) result.append(d);
    return result;
}

} // namespace kestrova::disks
