/*
 * Turns the monitor's drives into maps of text, colours and numbers ready to draw, and paces the
 * volume refreshes. A change of drives, theme or monitor runs rebuild, which makes the cards
 * afresh and then emits changed; the tile texts are not stored but computed from the monitor when
 * read. The refresh loop rests on shared state: active_ and waitingForVolumes_ decide whether
 * refreshVolumes may ask, the monitor's volumesRefreshed starts pause_, and the end of pause_ asks
 * again. The static functions need no model.
 */
#include "disks/DrivesPageModel.h"

#include "core/Formatters.h"
#include "core/VolumeUse.h"
#include "disks/TransferTracker.h"
#include "ui/Theme.h"

#include <cmath>

namespace kestrova::disks {

namespace {

// Looked up at each use rather than kept, so cards built after a theme change carry the new tints.
const ui::Theme& theme() { return ui::Theme::instance(); }

QVariantList variants(const QList<double>& values) {
    QVariantList list;
    list.reserve(values.size());
    for (double v : values) list.append(v);
    return list;
}

QVariantMap chip(const QString& text, const QColor& tint) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("tint"), tint}};
}

// One direction's line: label, rate, and the latency with its help only when there is one.
QVariantMap statLine(const QString& label, const QColor& tint, double rate, double latency) {
    // DriveRates gives a latency of 0 when no operation finished between the samples, so the text
    // stays empty instead of claiming "0.0 ms".
    const bool hasLatency = latency > 0; // false for 0 and for a value that is not a number
    return {
        {QStringLiteral("label"), label},
        {QStringLiteral("tint"), tint},
        {QStringLiteral("rateText"), core::formatByteRate(rate)},
        {QStringLiteral("latencyText"), hasLatency ? QString::asprintf("%.1f ms", latency) : QString()},
        {QStringLiteral("latencyHelp"),
         hasLatency ? QStringLiteral("Average time the drive took per %1 operation in this sample.").arg(label.toLower())
                    : QString()},
    };
}

// Keeps the order it is given; sorting and grouping happen before this.
QVariantList volumeList(const QList<DriveVolume>& volumes) {
    QVariantList list;
    for (const DriveVolume& v : volumes) list.append(DrivesPageModel::volumeOf(v));
    return list;
}

} // namespace

DrivesPageModel::DrivesPageModel(QObject* parent) : QObject(parent) {
    drives_.setKey(QStringLiteral("bsdName"));
    // Single shot, because the next pause may begin only once the monitor has answered; a
    // repeating timer would not wait for a slow refresh.
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::CoarseTimer);
    connect(&pause_, &QTimer::timeout, this, &DrivesPageModel::refreshVolumes);
    // The tints are the theme's: a switch between light and dark redraws with the other set.
    connect(&ui::Theme::instance(), &ui::Theme::changed, this, &DrivesPageModel::rebuild);
}

void DrivesPageModel::setMonitor(DriveMonitor* monitor) {
    if (monitor == monitor_) return;
    // Drops every connection from the old monitor to this object, the lambda below included, since
    // this object is its context.
    if (monitor_) disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = monitor;
    // The old monitor's answer can no longer arrive, so a flag left set would block refreshVolumes
    // for good.
    waitingForVolumes_ = false;
    if (monitor_) {
        connect(monitor_, &DriveMonitor::drivesChanged, this, &DrivesPageModel::rebuild);
        connect(monitor_, &DriveMonitor::volumesRefreshed, this, [this] {
            // The monitor may announce a refresh this model did not ask for; that must not start
            // or restart the pause.
            if (!waitingForVolumes_) return;
            waitingForVolumes_ = false;
            // If the page went inactive during the wait, the loop ends here; setActive starts it
            // again.
            if (active_) pause_.start(volumeRefreshMilliseconds);
        });
        // QPointer is already null when destroyed is emitted, so this rebuild sees no monitor and
        // empties the list rather than touching a dying object.
        connect(monitor_, &QObject::destroyed, this, &DrivesPageModel::rebuild);
    }
    emit monitorChanged();
    rebuild();
    // An active page asks the new monitor at once instead of sitting out a pause begun for the old
    // one.
    if (active_) refreshVolumes();
}

// Going inactive stops the pause but does not cancel a request under way. If the page becomes
// active again before the answer, refreshVolumes returns early and that same answer carries the
// loop on, so two requests never overlap.
void DrivesPageModel::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    if (active_) refreshVolumes();
    else pause_.stop();
}

void DrivesPageModel::refreshVolumes() {
    // A call from setActive or setMonitor may come while the pause is running; stopping it keeps a
    // second request from following soon after.
    pause_.stop();
    if (!active_ || !monitor_ || waitingForVolumes_) return;
    // Set before the call, so that an answer emitted from inside refreshVolumes is still
    // recognised; set afterwards, the flag would stay up with no answer to come.
    waitingForVolumes_ = true;
    monitor_->refreshVolumes();
}

QString DrivesPageModel::totalReadText() const { return core::formatByteRate(monitor_ ? monitor_->totalReadRate() : 0); }
QString DrivesPageModel::totalWriteText() const {
    return core::formatByteRate(monitor_ ? monitor_->totalWriteRate() : 0);
}

// This, transfersDetail and transfersTint share one test, whether transferringDrives is empty, so
// the number, names and colour of the tile agree. A missing monitor counts as idle.
QString DrivesPageModel::transfersValue() const {
    const qsizetype n = monitor_ ? monitor_->transferringDrives().size() : 0;
    return n > 0 ? QStringLiteral("%1 active").arg(n) : QStringLiteral("Idle");
}

QString DrivesPageModel::transfersDetail() const {
    const QList<Drive> busy = monitor_ ? monitor_->transferringDrives() : QList<Drive>();
    if (busy.isEmpty())
        return QStringLiteral("Nothing above ") + core::formatByteRate(double(TransferTracker::busyThreshold));
    QStringList names;
    for (const Drive& d : busy) names << d.displayName();
    return names.join(QStringLiteral(", "));
}

QColor DrivesPageModel::transfersTint() const {
    const bool busy = monitor_ && !monitor_->transferringDrives().isEmpty();
    return busy ? theme().green() : theme().secondary();
}

QString DrivesPageModel::speedNote() const {
    return QStringLiteral("Speeds are measured at the hardware. Linux serves repeated reads from memory, so copying a "
                          "file that is already cached shows little or no read on the source drive.");
}

QStringList DrivesPageModel::footnote() const {
    QStringList lines{speedNote()};
    if (const QString images = diskImageNote(); !images.isEmpty()) lines << images;
    return lines;
}

QString DrivesPageModel::acrossText(int driveCount) {
    return QStringLiteral("Across %1 drive%2").arg(driveCount).arg(driveCount == 1 ? QString() : QStringLiteral("s"));
}

// Noun and verb change together: 1 gives "1 mounted disk image is not shown", 3 gives "3 mounted
// disk images are not shown". Zero and negative counts give an empty string, which footnote relies
// on to leave the line out.
QString DrivesPageModel::diskImageText(qint64 count) {
    if (count < 1) return {};
    return QString::number(count) + QStringLiteral(" mounted disk image") +
           (count == 1 ? QStringLiteral(" is") : QStringLiteral("s are")) +
           QStringLiteral(" not shown \u2014 these are files, not drives.");
}

double DrivesPageModel::usedFraction(const DriveVolume& v) {
    // An unknown size gives 0 even when usedBytes is set, and keeps the division below from
    // meeting zero.
    if (v.totalBytes == 0) return 0;
    // As df's Use%: a reserve for root is neither used nor free.
    if (v.usedBytes) return std::clamp(core::volumeUsedFraction(*v.usedBytes, v.freeBytes), 0.0, 1.0);
    // The comparison guards the unsigned subtraction, which would wrap if free exceeded the size.
    // With 500 bytes in total and 200 free, 300 are used and the share is 0.6.
    const quint64 used = v.freeBytes < v.totalBytes ? v.totalBytes - v.freeBytes : 0;
    return std::clamp(double(used) / double(v.totalBytes), 0.0, 1.0);
}

QColor DrivesPageModel::fillColor(double fraction) {
    // In percent, as the thresholds are stated, with room for the binary error of a share such as
    // 0.6 × 100, far below the share of a single byte of any real volume.
    const double percent = fraction * 100 + 1e-12;
    // Each limit belongs to the colour above it: exactly 0.6 is yellow and exactly 0.85 is red.
    if (percent < 60) return theme().orange();
    if (percent < 85) return theme().yellow();
    return theme().red();
}

QVariantMap DrivesPageModel::volumeOf(const DriveVolume& v) {
    // A volume of unknown size still gets a row, with empty space text, a fraction of 0 and the
    // lowest fill colour; hasSpace lets the view tell it from an empty volume.
    const bool hasSpace = v.totalBytes != 0;
    const double fraction = usedFraction(v);
    return {
        {QStringLiteral("mountPoint"), v.mountPoint},
        {QStringLiteral("name"), v.name},
        {QStringLiteral("symbol"), v.mountPoint == QLatin1String("/") ? QStringLiteral("house.fill")
                                                                       : QStringLiteral("folder.fill")},
        {QStringLiteral("hasSpace"), hasSpace},
        {QStringLiteral("spaceText"),
         hasSpace ? core::formatBytes(v.freeBytes) + QStringLiteral(" free of ") + core::formatBytes(v.totalBytes)
                  : QString()},
        {QStringLiteral("fraction"), fraction},
        {QStringLiteral("fillColor"), fillColor(fraction)},
    };
}

QVariantMap DrivesPageModel::transferOf(const DriveTransfer& t, bool isLive) {
    // Added as doubles, so the average cannot wrap even where the 64-bit sum would.
    const double moved = double(t.bytesRead) + double(t.bytesWritten);
    // The tracker counts the first two quiet samples in seconds but adds no bytes for them. Three
    // busy 1 s samples moving 300 MB, then quiet, give 300 / 5 = 60 MB/s, not 100. A transfer with
    // no time yet shows 0.
    const double average = t.seconds > 0 ? moved / t.seconds : 0;
    const QColor tint = isLive ? theme().green() : theme().secondary();
    // The test is arranged so that it cannot overflow itself; a sum past 64 bits stays at the
    // largest value, as in the tracker's own counts.
    const quint64 movedBytes = t.bytesRead > std::numeric_limits<quint64>::max() - t.bytesWritten
                                   ? std::numeric_limits<quint64>::max()
                                   : t.bytesRead + t.bytesWritten;
    // On a tie between read and written bytes the symbol is the one for writing.
    return {
        {QStringLiteral("isLive"), isLive},
        {QStringLiteral("symbol"), t.bytesWritten < t.bytesRead ? QStringLiteral("arrow.up.from.line")
                                                                : QStringLiteral("arrow.down.to.line")},
        {QStringLiteral("tint"), tint},
        {QStringLiteral("title"), isLive ? QStringLiteral("Transfer in progress") : QStringLiteral("Last transfer")},
        {QStringLiteral("summary"), core::formatBytes(movedBytes) + QStringLiteral(" in ") +
                                        QString::asprintf("%.0fs", t.seconds) + QStringLiteral(" \u00B7 peak ") +
                                        core::formatByteRate(t.peakBytesPerSecond)},
        {QStringLiteral("averageText"), core::formatByteRate(average)},
        {QStringLiteral("averageHelp"), QStringLiteral("Sustained average across the whole transfer.")},
    };
}

QVariantMap DrivesPageModel::cardOf(const Drive& d) {
    // The order of appending is the order in the list. The subtitle chip is unconditional, so the
    // list is never empty; a capacity of 0 means unknown and gets no chip.
    QVariantList chips;
    if (d.isTransferring()) chips.append(chip(QStringLiteral("Transferring"), theme().green()));
    if (d.isRemovable) chips.append(chip(QStringLiteral("Ejectable"), theme().orange()));
    if (d.capacityBytes != 0) chips.append(chip(core::formatBytes(d.capacityBytes), theme().secondary()));
    chips.append(chip(d.subtitle(), theme().secondary()));

    // Stays invalid when the drive has had no transfer, which is what hasTransfer reports. A
    // running transfer takes precedence over the finished one, so a card shows at most one.
    QVariant transfer;
    if (d.activeTransfer) transfer = transferOf(*d.activeTransfer, true);
    else if (d.lastTransfer) transfer = transferOf(*d.lastTransfer, false);

    const Drive::VolumeGroups groups = d.volumeGroups();
    // Every key is present on every card: where there is no transfer or system volume, the value
    // is an empty map, list or string, and the view needs no check for missing keys.
    return {
        {QStringLiteral("bsdName"), d.bsdName},
        {QStringLiteral("title"), d.displayName()},
        {QStringLiteral("symbol"), d.isInternal ? QStringLiteral("internaldrive") : QStringLiteral("externaldrive")},
        {QStringLiteral("chips"), chips},
        {QStringLiteral("read"), statLine(QStringLiteral("Read"), theme().blue(), d.rates.readBytesPerSecond,
                                          d.rates.averageReadLatencyMillis)},
        {QStringLiteral("write"), statLine(QStringLiteral("Write"), theme().orange(), d.rates.writeBytesPerSecond,
                                           d.rates.averageWriteLatencyMillis)},
        {QStringLiteral("peakText"),
         QStringLiteral("Peak ") + core::formatByteRate(d.peakBytesPerSecond) + QStringLiteral(" since launch")},
        {QStringLiteral("readHistory"), variants(d.readHistory)},
        {QStringLiteral("writeHistory"), variants(d.writeHistory)},
        {QStringLiteral("samplesText"),
         QStringLiteral("Read / write over the last %1 samples").arg(d.readHistory.size())},
        {QStringLiteral("hasTransfer"), transfer.isValid()},
        {QStringLiteral("transfer"), transfer.isValid() ? transfer : QVariant(QVariantMap())},
        {QStringLiteral("hasVolumes"), !d.volumes.isEmpty()},
        {QStringLiteral("primaryVolumes"), volumeList(groups.primary)},
        {QStringLiteral("systemVolumes"), volumeList(groups.system)},
        {QStringLiteral("systemLabel"),
         groups.system.isEmpty() ? QString()
                                 : QStringLiteral("System volumes (%1) \u2014 system mounts sharing this drive's space")
                                       .arg(groups.system.size())},
    };
}

// Builds the whole list before handing it over in one call; the model matches cards to the
// previous ones by bsdName. Without a monitor the list is empty.
void DrivesPageModel::rebuild() {
    QVariantList cards;
    if (monitor_)
        for (const Drive& d : monitor_->drives()) cards.append(cardOf(d));
    drives_.setValues(cards);
    // Emitted after the cards are in place, so whoever reacts to it by reading drives finds the
    // new values.
    emit changed();
}

} // namespace kestrova::disks
