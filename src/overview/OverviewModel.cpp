/*
 * Gathers the figures of the system, disk and power monitors, the history archive, the stored
 * settings and the memory cleaner, and shapes them into cards, rows, segments and trends. A change
 * of input, tab or chart window leads to figuresChanged, and notifyMoved then rebuilds the
 * figures, compares them with the set last shown and emits narrower signals for what moved.
 * Monitor and archive signals pass through figuresMoved first, which holds them while a sampling
 * pass runs and merges a burst into one queued signal. Disk and power values are copied into
 * fields that the plain setters can fill as well.
 */
#include "overview/OverviewModel.h"

#include "core/Formatters.h"
#include "core/MetricHistoryRecorder.h"
#include "core/MonitorIntervals.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "core/VolumeUse.h"
#include "core/CPUTopology.h"
#include "overview/MemoryCleaner.h"
#include "platform/Clock.h"
#include "platform/Port.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace kestrova::overview {
namespace {

const QString kChartWindowKey = QStringLiteral("chartWindow");
// These names match the keys of the map that cardFields builds, so a field added to one belongs in
// the other too.
const QStringList kCardFields = {QStringLiteral("title"),     QStringLiteral("tint"),
                                 QStringLiteral("symbol"),    QStringLiteral("fraction"),
                                 QStringLiteral("valueText"), QStringLiteral("valueColor"),
                                 QStringLiteral("status"),    QStringLiteral("hasStatus"),
                                 QStringLiteral("redline"),   QStringLiteral("peak"),
                                 QStringLiteral("accessibilityValue")};
// These match the keys trendCards fills in; buckets is absent from a card while the live window is
// chosen.
const QStringList kTrendFields = {QStringLiteral("title"),   QStringLiteral("tint"),
                                  QStringLiteral("live"),    QStringLiteral("values"),
                                  QStringLiteral("buckets"), QStringLiteral("caption"),
                                  QStringLiteral("accessibilityTitle")};

template <class T> QVariantList toVariantList(const QList<T>& items) {
    QVariantList list;
    list.reserve(items.size());
    for (const auto& item : items) list.append(QVariant::fromValue(item));
    return list;
}

QVariantList numbers(const QList<double>& values) {
    QVariantList list;
    list.reserve(values.size());
    for (double v : values) list.append(v);
    return list;
}

// Just before the minute under way began.
QDateTime closedMinutesEnd(const QDateTime& now) {
    // With minute number 10 this gives 600,000 - 1 = 599,999 ms, the last millisecond of minute 9,
    // so the running minute lies wholly after the returned time.
    return QDateTime::fromMSecsSinceEpoch(core::MetricHistory::minuteNumber(now) * 60'000 - 1, Qt::UTC);
}

// The static object outlives the call, which lets trendCards keep a pointer to it where there is
// no archive.
const core::MetricHistory& emptyHistory() {
    static const core::MetricHistory none;
    return none;
}

} // namespace

OverviewModel::OverviewModel(QObject* parent)
    : QObject(parent), quitFlow_(new QuitFlow(QuitFlow::Subject::app, this)),
      firstCardRows_(new CardFieldRows(kCardFields, this)), laterCardRows_(new CardFieldRows(kCardFields, this)),
      trendRows_(new CardFieldRows(kTrendFields, this)) {
    connect(this, &OverviewModel::inputsChanged, this, &OverviewModel::figuresChanged);
    connect(this, &OverviewModel::tabChanged, this, &OverviewModel::figuresChanged);
    connect(this, &OverviewModel::windowChanged, this, &OverviewModel::figuresChanged);
    // Connected in the constructor, before outside listeners can connect, so shown_ is already up
    // to date when their direct handlers for figuresChanged run.
    connect(this, &OverviewModel::figuresChanged, this, &OverviewModel::notifyMoved);
    watchStore();
}

// Builds the whole set of figures first and emits afterwards, so one call compares two complete
// states. The first call has nothing to compare with and announces all of them.
void OverviewModel::notifyMoved() {
    Shown next;
    next.cards = resourceCards();
    next.used = usedMemoryBytes();
    next.total = totalMemoryBytes();
    next.pressure = pressureLevel();
    next.segments = memorySegments();
    next.rows = rows();
    next.samplerError = samplerError();
    next.trends = trendCards();
    next.cores = coreUsages();
    next.status = memoryStatusLine();
    const bool all = !shown_;
    const Shown before = all ? Shown{} : *shown_;
    const bool cardsMoved = all || next.cards != before.cards;
    const bool segmentsMoved = all || next.segments != before.segments;
    // Equal segments keep the list already converted, so memorySegmentsVariant can hand it out
    // again without wrapping each segment anew.
    next.segmentValues = segmentsMoved ? toVariantList(next.segments) : before.segmentValues;
    // The new set must be stored before the signals below go out: handlers that read
    // memorySegmentsVariant or segmentOffset get their answer from shown_ and would otherwise see
    // the previous segments.
    shown_ = next;
    if (cardsMoved) {
        QList<QVariantMap> fields;
        for (const auto& card : next.cards) fields << cardFields(card);
        // The first card, CPU, has a row model of its own and the rest share the other. Both are
        // filled before cardsChanged, so a listener finds them current.
        firstCardRows_->setCards(fields.mid(0, 1));
        laterCardRows_->setCards(fields.mid(1));
        emit cardsChanged();
    }
    // memoryChanged covers used and total together, while totalMemoryChanged below spares readers
    // of the total alone from the frequent moves of the used figure.
    if (all || next.used != before.used || next.total != before.total) emit memoryChanged();
    if (all || next.total != before.total) emit totalMemoryChanged();
    if (all || next.pressure != before.pressure) emit pressureChanged();
    if (segmentsMoved) emit segmentsChanged();
    if (all || next.rows != before.rows) emit rowsChanged();
    if (all || next.samplerError != before.samplerError) emit samplerErrorChanged();
    if (all || next.trends != before.trends) {
        QList<QVariantMap> trends;
        for (const QVariant& card : next.trends) trends << card.toMap();
        trendRows_->setCards(trends);
        emit trendsChanged();
    }
    if (all || next.cores != before.cores) emit coreFiguresChanged();
    if (all || next.status != before.status) emit memoryStatusChanged();
}

void OverviewModel::setHoveredSegmentID(const QString& id) {
    if (hoveredSegmentID_ == id) return;
    hoveredSegmentID_ = id;
    // Keeps the stored line equal to what the views read after this signal; otherwise the next
    // notifyMoved would take the hover change for a new one and announce it again.
    if (shown_) shown_->status = memoryStatusLine();
    emit memoryStatusChanged();
}

void OverviewModel::leaveSegment(const QString& id) {
    // A late leave from one segment must not clear the hover of the segment the pointer has since
    // entered, so the id is checked first.
    if (hoveredSegmentID_ == id) setHoveredSegmentID(QString());
}

// ---- derivations ----

QString OverviewModel::tabRawValue(OverviewTab tab) {
    switch (tab) {
    case OverviewTab::cpu: return QStringLiteral("CPU");
    case OverviewTab::memory: return QStringLiteral("Memory");
    case OverviewTab::diskByApp: return QStringLiteral("Disk by App");
    }
    return {};
}

std::optional<OverviewModel::OverviewTab> OverviewModel::tabFromRaw(const QString& raw) {
    // The match is exact and case-sensitive, so the strings in tabRawValue are both what is listed
    // and what setTab accepts.
    for (OverviewTab t : {OverviewTab::cpu, OverviewTab::memory, OverviewTab::diskByApp})
        if (tabRawValue(t) == raw) return t;
    return std::nullopt;
}

QStringList OverviewModel::tabs() const {
    // This order also defines the numbers used by tabIndex and setTabIndex: 0 is CPU, 1 is Memory
    // and 2 is Disk by App.
    return {tabRawValue(OverviewTab::cpu), tabRawValue(OverviewTab::memory), tabRawValue(OverviewTab::diskByApp)};
}

// Converts the highest percentage in the history to a gauge position: samples 20, 72 and 35 give
// 0.72, and a peak of 130 is capped at 1.0.
std::optional<double> OverviewModel::peakFraction(const QList<double>& history) {
    if (history.isEmpty()) return std::nullopt;
    const double peak = *std::max_element(history.begin(), history.end());
    // Written as a negation so that a NaN peak gives no mark either, just as a history of zeros
    // does.
    if (!(peak > 0)) return std::nullopt;
    return std::min(1.0, peak / 100.0);
}

std::optional<QString> OverviewModel::diskFreeText(const core::ResourceSnapshot& s) {
    if (s.diskTotalBytes == 0) return std::nullopt;
    // Free space reported above the total is cut to the total, so the text cannot promise more
    // than the volume holds.
    return core::formatBytes(std::min(s.diskFreeBytes, s.diskTotalBytes)) + QStringLiteral(" free");
}

// Active writing to swap wins over the amount in use: a rate of 2048 shows the arrow even with
// nothing in use. A rate of 500 with nothing in use reads Idle, and with some swap in use there is
// no status at all. Exactly 1024 does not count as active.
std::optional<QString> OverviewModel::swapStatus(double swapOutRate, quint64 swapUsedBytes) {
    if (swapOutRate > 1024) return QStringLiteral("↑ ") + core::formatByteRate(swapOutRate);
    if (swapUsedBytes == 0) return QStringLiteral("Idle");
    return std::nullopt;
}

ResourceCardModel OverviewModel::batteryCard(const core::BatteryStatus& battery) {
    ResourceCardModel card;
    card.title = QStringLiteral("Battery");
    card.value = battery.percent;
    card.total = 100;
    card.valueText = core::formatBatteryCharge(battery);
    // Charging is tested before plugged in, because a charging battery may report both and would
    // otherwise read Plugged In.
    if (battery.isCharging) {
        card.tint = QStringLiteral("green");
        card.symbol = QStringLiteral("battery.100percent.bolt");
        card.status = QStringLiteral("Charging");
    } else if (battery.isPluggedIn) {
        card.tint = QStringLiteral("green");
        card.symbol = QStringLiteral("powerplug");
        card.status = QStringLiteral("Plugged In");
    } else {
        // The tint and the symbol share the limit of 19. A charge of 15 is red with the 25percent
        // symbol, 40 is teal with the 50percent one, and 80 is teal with the 100percent one.
        card.tint = battery.percent <= 19 ? QStringLiteral("red") : QStringLiteral("teal");
        card.symbol = battery.percent <= 19   ? QStringLiteral("battery.25percent")
                      : battery.percent <= 59 ? QStringLiteral("battery.50percent")
                                              : QStringLiteral("battery.100percent");
        card.status = QStringLiteral("On Battery");
    }
    return card;
}

// Builds the cards in a fixed order: CPU, Disk, then GPU and Battery where there is a reading,
// then Swap. CPU must stay first, since notifyMoved splits off the first card for its own row
// model.
QList<ResourceCardModel> OverviewModel::resourceCards(const GridInputs& in) {
    const auto& s = in.snapshot;
    QList<ResourceCardModel> cards;
    ResourceCardModel cpu;
    cpu.title = QStringLiteral("CPU");
    cpu.value = s.totalCPU;
    cpu.total = 100;
    cpu.tint = QStringLiteral("cpuTint");
    cpu.symbol = QStringLiteral("cpu");
    cpu.redline = 0.85;
    cpu.peak = peakFraction(in.cpuHistory);
    cards << cpu;

    ResourceCardModel disk;
    disk.title = QStringLiteral("Disk");
    // The gauge fills as df's Use% does; the text stays the used bytes.
    disk.value = core::volumeUsedFraction(s);
    // The value is already a fraction, so the total is 1; an unknown disk size makes the total 0.
    disk.total = s.diskTotalBytes ? 1.0 : 0.0;
    disk.byteValue = s.diskUsedBytes;
    disk.tint = QStringLiteral("diskTint");
    disk.symbol = QStringLiteral("internaldrive");
    disk.status = diskFreeText(s);
    disk.redline = 0.85;
    cards << disk;

    // The test is for the presence of a reading, so an idle GPU at 0 % still has its card.
    if (in.gpuUsage) {
        ResourceCardModel gpu;
        gpu.title = QStringLiteral("GPU");
        gpu.value = *in.gpuUsage;
        gpu.total = 100;
        gpu.tint = QStringLiteral("gpuTint");
        gpu.symbol = QStringLiteral("display");
        gpu.redline = 0.85;
        gpu.peak = peakFraction(in.gpuHistory);
        cards << gpu;
    }
    if (in.battery) cards << batteryCard(*in.battery);

    ResourceCardModel swap;
    swap.title = QStringLiteral("Swap");
    swap.value = static_cast<double>(s.swapUsedBytes);
    // A system without swap gets a total of 1 in place of 0, so the gauge has a usable divisor and
    // reads empty with 0 bytes used.
    swap.total = s.swapTotalBytes == 0 ? 1.0 : static_cast<double>(s.swapTotalBytes);
    swap.byteValue = s.swapUsedBytes;
    swap.tint = QStringLiteral("indigo");
    swap.symbol = QStringLiteral("arrow.left.arrow.right");
    swap.status = swapStatus(in.swapOutRate, s.swapUsedBytes);
    swap.redline = 0.85;
    cards << swap;
    return cards;
}

QString OverviewModel::processCountText(qint64 count) {
    return count == 1 ? QStringLiteral("1 process") : QString::number(count) + QStringLiteral(" processes");
}

// Keeps the given order and measures the bars against the first app, so the list must arrive
// sorted by CPU, highest first. With 40 and 20 the bars are 1.0 and 0.5; with a top of 0.4 the bar
// is 0.4, because the scale does not drop below 1.
QList<TopAppsRow> OverviewModel::cpuRows(const QList<core::AppUsage>& apps) {
    QList<TopAppsRow> rows;
    const qsizetype n = std::min<qsizetype>(apps.size(), rowLimit);
    // Below 1 % for everyone, the bars are measured against 1 %.
    const double scale = apps.isEmpty() ? 1.0 : std::max(1.0, apps.first().cpu);
    for (qsizetype i = 0; i < n; ++i) {
        const auto& a = apps[i];
        rows.append({a.id, a.name, a.bundleURL, processCountText(a.processCount), QString::asprintf("%.1f%%", a.cpu),
                     a.cpu / scale, a.pids, a.startTimes});
    }
    return rows;
}

// Sorts a copy by memory itself, so unlike cpuRows it accepts the apps in whatever order they
// come. The two proportions in a row have different bases: the text gives the share of all RAM,
// the bar the share of the largest app.
QList<TopAppsRow> OverviewModel::memoryRows(const QList<core::AppUsage>& apps, quint64 totalMemory) {
    QList<core::AppUsage> sorted = apps;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const core::AppUsage& a, const core::AppUsage& b) { return a.memoryBytes > b.memoryBytes; });
    QList<TopAppsRow> rows;
    const qsizetype n = std::min<qsizetype>(sorted.size(), rowLimit);
    // With a largest app of 4 GiB, one of 1 GiB gets a bar of 0.25. An empty list or a largest app
    // of zero bytes falls back to 1 and avoids dividing by zero.
    const double scale =
        sorted.isEmpty() || sorted.first().memoryBytes == 0 ? 1.0 : static_cast<double>(sorted.first().memoryBytes);
    for (qsizetype i = 0; i < n; ++i) {
        const auto& a = sorted[i];
        const QString share = MemoryCard::shareText(a.memoryBytes, totalMemory);
        rows.append({a.id, a.name, a.bundleURL, share + QStringLiteral(" of RAM · ") + processCountText(a.processCount),
                     core::formatMemoryBytes(a.memoryBytes), static_cast<double>(a.memoryBytes) / scale, a.pids,
                     a.startTimes});
    }
    return rows;
}

// Expects the apps largest first, since the first one sets the scale and only the leading rows up
// to rowLimit are kept.
QList<TopAppsRow> OverviewModel::diskRows(const QList<core::AppDiskUsage>& apps) {
    QList<TopAppsRow> rows;
    const qsizetype n = std::min<qsizetype>(apps.size(), rowLimit);
    const double scale =
        apps.isEmpty() || apps.first().sizeBytes == 0 ? 1.0 : static_cast<double>(apps.first().sizeBytes);
    for (qsizetype i = 0; i < n; ++i) {
        const auto& a = apps[i];
        // The bundle's path serves as the row's id. The process fields stay empty because these
        // rows describe installed apps, not running ones.
        rows.append({a.bundleURL.path(), a.name, a.bundleURL, std::nullopt, core::formatBytes(a.sizeBytes),
                     static_cast<double>(a.sizeBytes) / scale, {}, {}});
    }
    return rows;
}

bool OverviewModel::gpuTrendShown(const QList<double>& liveGpu, const core::MetricHistory& archived) {
    // Archived minutes are enough to keep the GPU trend, so it does not vanish when live readings
    // stop.
    return !liveGpu.isEmpty() || !archived.minutes.empty();
}

double OverviewModel::windowSeconds(ui::ChartWindow window) {
    switch (window) {
    // Live has no archived span; trendCaption and trendCards ask for seconds just for day and
    // week.
    case ui::ChartWindow::live: return 0;
    case ui::ChartWindow::day: return 86400;
    case ui::ChartWindow::week: return 604800;
    }
    return 0;
}

QString OverviewModel::trendCaption(ui::ChartWindow window, const QList<double>& live,
                                    const core::MetricHistory& archived, double refreshInterval, const QDateTime& now) {
    const QString span = ui::chartWindowSpanLabel(window, static_cast<int>(live.size()), refreshInterval);
    if (window == ui::ChartWindow::live) return span;
    // The note depends on how much of the chosen span the archive covers up to now; where there is
    // none, the caption is the span label alone.
    const auto note = ui::chartWindowCoverageNote(archived.coverage(now, windowSeconds(window)));
    return note ? span + QStringLiteral(" · ") + *note : span;
}

// ---- quit flow ----

void OverviewModel::handleQuit(const QVariant& row, bool force) { handleQuit(row.value<TopAppsRow>(), force); }

// Sends the processes held by the row itself, so the request concerns what was listed when the row
// was built and not a later lookup by name.
void OverviewModel::handleQuit(const TopAppsRow& row, bool force) { quitFlow_->request({row.name, row.listed()}, force); }

// Merges the processes of all apps into one set and hands it to the quit flow, so its targets can
// be checked against the newest process list.
void OverviewModel::dropUnlisted(const QList<core::AppUsage>& apps) {
    QSet<core::ListedProcess> listed;
    for (const core::AppUsage& a : apps)
        for (const core::ListedProcess& p : a.listed()) listed.insert(p);
    quitFlow_->keepListed(listed);
}

QString OverviewModel::revealInFileManager(const QUrl& url) {
    const auto problem = TopAppsList::revealInFileManager(url);
    // A failure is reported twice on purpose: as the quit flow's message and as the return value,
    // which is empty on success.
    if (problem) quitFlow_->setMessage(QStringLiteral("Showing the file failed: ") + *problem);
    return problem.value_or(QString());
}

// ---- memory card ----

QVariantMap OverviewModel::memoryStatus(const QString& hoveredID) const {
    // An id whose segment has since left the list finds no match and counts as no hover.
    std::optional<MemorySegment> hovered;
    if (!hoveredID.isEmpty())
        for (const auto& s : memorySegments())
            if (s.id == hoveredID) {
                hovered = s;
                break;
            }
    std::optional<quint64> freed;
    // The freed amount is passed on in the done phase alone, so it drops out of the line once the
    // cleaner moves to another phase.
    if (cleaner_ && cleaner_->phaseKind() == MemoryCleaner::PhaseKind::done) freed = cleaner_->phase().freedBytes;
    const auto line = MemoryCard::statusLine(hovered, freed, usedMemoryBytes(), totalMemoryBytes());
    // Indexed by the numeric value of line.kind, so the order of these words must follow the order
    // of that enum.
    static const char* kinds[] = {"segment", "freed", "used"};
    return {{QStringLiteral("kind"), QString::fromLatin1(kinds[static_cast<int>(line.kind)])},
            {QStringLiteral("text"), line.text},
            {QStringLiteral("detail"), line.detail},
            {QStringLiteral("color"), line.color}};
}

QString OverviewModel::segmentTooltip(const QVariant& segment) const {
    // A variant that holds no MemorySegment yields a default-constructed one here, not an error.
    return MemoryCard::segmentTooltip(segment.value<MemorySegment>(), totalMemoryBytes());
}

double OverviewModel::segmentWidth(double barWidth, const QVariant& segment) const {
    return MemoryCard::segmentWidth(barWidth, segment.value<MemorySegment>().bytes, totalMemoryBytes());
}

double OverviewModel::segmentOffset(double barWidth, int index) const {
    // Index refers to the list the views received, so the offset is taken from the same stored
    // segments; fresh ones might be ordered differently between two announcements. Before the
    // first announcement there is nothing stored and they are computed.
    return MemoryCard::segmentOffset(barWidth, shown_ ? shown_->segments : memorySegments(), index,
                                     totalMemoryBytes());
}

QVariantMap OverviewModel::pressureChip() const {
    const auto [text, colour] = MemoryCard::pressureChip(pressureLevel());
    return {{QStringLiteral("text"), text}, {QStringLiteral("color"), colour}};
}

// ---- inputs ----

void OverviewModel::setMonitor(core::SystemMonitor* monitor) {
    if (monitor_ == monitor) return;
    // The handles cover the lambda connections as well as the signal forwards, so nothing from the
    // previous monitor reaches this model any more.
    for (const auto& c : monitorConnections_) disconnect(c);
    monitorConnections_.clear();
    monitor_ = monitor;
    // A hold begun under the previous monitor must not carry over, or the new one's first loading
    // change could release an update nobody asked for.
    heldForPass_ = false;
    if (monitor) {
        for (auto signal : {&core::SystemMonitor::snapshotChanged, &core::SystemMonitor::appUsagesChanged,
                            &core::SystemMonitor::historiesChanged, &core::SystemMonitor::coresChanged,
                            &core::SystemMonitor::swapOutChanged, &core::SystemMonitor::lastErrorChanged})
            monitorConnections_ << connect(monitor, signal, this, &OverviewModel::figuresMoved);
        // Runs at once on a new app list, without the wait figuresMoved applies, so the quit flow
        // does not keep working from processes that have gone.
        monitorConnections_ << connect(monitor, &core::SystemMonitor::appUsagesChanged, this,
                                       [this] { dropUnlisted(monitor_->appUsages()); });
        monitorConnections_ << connect(monitor, &core::SystemMonitor::isLoadingChanged, this, [this] {
            // Acts just when a pass has ended and an update was held back during it; a pass that
            // published nothing causes no redraw.
            if (!heldForPass_ || monitor_->isLoading()) return;
            heldForPass_ = false;
            figuresMoved();
        });
    }
    emit inputsChanged();
}

void OverviewModel::figuresMoved() {
    // A pass publishes the cores at once and the rest when its process sweep returns, some tens of
    // milliseconds later: the views take the figures when the pass is done, drawing one frame, not two.
    if (monitor_ && monitor_->isLoading()) {
        heldForPass_ = true;
        return;
    }
    // Several signals in one turn of the event loop share a single queued call: five in a row
    // produce one figuresChanged.
    if (figuresPending_) return;
    figuresPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change that arrives while handlers run can queue
            // another update and is not swallowed.
            figuresPending_ = false;
            emit figuresChanged();
        },
        Qt::QueuedConnection);
}

void OverviewModel::setProcessManager(core::ProcessManager* manager) {
    processManager_ = manager;
    quitFlow_->setProcessManager(manager);
    emit inputsChanged();
}

void OverviewModel::setHistory(core::MetricHistoryRecorder* history) {
    if (history_ == history) return;
    if (history_) disconnect(history_, nullptr, this, nullptr);
    history_ = history;
    // Goes through figuresMoved, so an archive change next to a monitor pass is merged with it
    // into one update.
    if (history) connect(history, &core::MetricHistoryRecorder::archiveChanged, this, &OverviewModel::figuresMoved);
    emit inputsChanged();
}

void OverviewModel::setDefaults(core::UserDefaults* defaults) {
    if (defaults_ == defaults) return;
    defaults_ = defaults;
    // Must follow the assignment, because watchStore asks store() which settings object to listen
    // to.
    watchStore();
    emit inputsChanged();
    emit windowChanged();
}

void OverviewModel::watchStore() {
    // Drops the previous subscription first; otherwise a replaced store would still trigger
    // updates and a repeated call would double them. On the first call the handle is empty and
    // this does nothing.
    disconnect(storeConnection_);
    storeConnection_ = connect(&store(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == kChartWindowKey) emit windowChanged();
        // The live span label follows the sampling interval.
        if (key == QLatin1String("cpuRefreshInterval")) emit figuresChanged();
    });
}

void OverviewModel::setCleaner(MemoryCleaner* cleaner) {
    if (cleaner_ == cleaner) return;
    if (cleaner_) disconnect(cleaner_, nullptr, this, nullptr);
    cleaner_ = cleaner;
    // Forwarded directly and not queued, since the status line depends on the phase and should
    // follow it at once.
    if (cleaner) connect(cleaner, &MemoryCleaner::phaseChanged, this, &OverviewModel::figuresChanged);
    emit inputsChanged();
}

void OverviewModel::setDisk(disks::DiskMonitor* disk) {
    if (disk_ == disk) return;
    if (disk_) disk_->disconnect(this);
    disk_ = disk;
    // One routine serves the first fill, both signals and the removal of the monitor: without a
    // monitor it resets the copies to empty values, so nothing from the old one stays on display.
    const auto pull = [this] {
        appDisks_ = disk_ ? disk_->appDisks() : QList<core::AppDiskUsage>();
        diskError_ = disk_ ? disk_->lastErrorText() : QString();
        emit inputsChanged();
    };
    if (disk_) {
        connect(disk_, &disks::DiskMonitor::appDisksChanged, this, pull);
        connect(disk_, &disks::DiskMonitor::lastErrorChanged, this, pull);
    }
    // Called once by hand so the present values appear without waiting for the monitor's next
    // signal.
    pull();
}

void OverviewModel::setPower(hardware::PowerMonitor* power) {
    if (power_ == power) return;
    if (power_) power_->disconnect(this);
    power_ = power;
    // Copies usage, history and battery together, so the cards and the GPU trend are built from
    // the same sample. Without a power monitor all three become empty and the GPU and battery
    // cards disappear.
    const auto pull = [this] {
        gpuUsage_ = power_ ? power_->gpuUsage() : std::nullopt;
        gpuHistory_ = power_ ? power_->gpuHistory() : QList<double>();
        battery_ = power_ ? power_->battery() : std::nullopt;
        emit inputsChanged();
    };
    if (power_) connect(power_, &hardware::PowerMonitor::sampleChanged, this, pull);
    pull();
}

void OverviewModel::setAppDisks(QList<core::AppDiskUsage> disks) {
    // With a disk monitor attached, the next signal from it overwrites what is set here.
    appDisks_ = std::move(disks);
    emit inputsChanged();
}

void OverviewModel::setDiskError(const QString& error) {
    if (diskError_ == error) return;
    diskError_ = error;
    emit inputsChanged();
}

void OverviewModel::setGpuUsage(std::optional<double> usage) {
    gpuUsage_ = usage;
    emit inputsChanged();
}

void OverviewModel::setGpuHistory(const QList<double>& history) {
    gpuHistory_ = history;
    emit inputsChanged();
}

void OverviewModel::setBattery(std::optional<core::BatteryStatus> battery) {
    battery_ = std::move(battery);
    emit inputsChanged();
}

void OverviewModel::setTab(const QString& raw) {
    const auto t = tabFromRaw(raw);
    // An unknown name leaves the current tab in place, and choosing the current tab again emits
    // nothing.
    if (!t || *t == tab_) return;
    tab_ = *t;
    emit tabChanged();
}

// Resolved on each call, so reads and writes move to a newly set store at once; without one they
// go to the shared standard store.
core::UserDefaults& OverviewModel::store() const { return defaults_ ? *defaults_ : core::UserDefaults::standard(); }

ui::ChartWindow OverviewModel::window() const {
    // Both a missing setting and a stored name that is no longer recognised fall back to live.
    return ui::chartWindowFromName(store().stringValue(kChartWindowKey).value_or(QString()))
        .value_or(ui::ChartWindow::live);
}

void OverviewModel::setWindowName(const QString& name) {
    const auto w = ui::chartWindowFromName(name);
    // Unknown names are rejected before the write, so they do not reach the store.
    if (!w) return;
    store().setValue(kChartWindowKey, ui::chartWindowName(*w));
    emit windowChanged();
}

// ---- figures ----

QList<ResourceCardModel> OverviewModel::resourceCards() const {
    // Without a monitor the snapshot keeps its default values, so the fixed cards are still built.
    GridInputs in;
    if (monitor_) {
        in.snapshot = monitor_->snapshot();
        in.cpuHistory = monitor_->cpuHistory();
        in.swapOutRate = monitor_->swapOutRate();
    }
    in.gpuUsage = gpuUsage_;
    in.gpuHistory = gpuHistory_;
    in.battery = battery_;
    return resourceCards(in);
}

// Flattens a card into plain values, with derived ones such as the fill fraction already worked
// out. notifyMoved compares the cards themselves and calls this just after one has changed.
QVariantMap OverviewModel::cardFields(const ResourceCardModel& card) {
    return {{QStringLiteral("title"), card.title},
            {QStringLiteral("tint"), card.tint},
            {QStringLiteral("symbol"), card.symbol},
            {QStringLiteral("fraction"), card.fillFraction()},
            {QStringLiteral("valueText"), card.shownValueText()},
            {QStringLiteral("valueColor"), card.valueColor()},
            {QStringLiteral("status"), card.statusText()},
            {QStringLiteral("hasStatus"), card.hasStatus()},
            {QStringLiteral("redline"), card.redlineVariant()},
            {QStringLiteral("peak"), card.peakVariant()},
            {QStringLiteral("accessibilityValue"), card.accessibilityValue()}};
}

namespace {
// The position here is the number used by windowIndex and setWindowIndex. A name missing from the
// list would make windowIndex return -1.
const QStringList kWindowNames = {QStringLiteral("live"), QStringLiteral("day"), QStringLiteral("week")};
}

int OverviewModel::tabIndex() const { return static_cast<int>(tabs().indexOf(tab())); }
void OverviewModel::setTabIndex(int index) {
    const QStringList all = tabs();
    // Indexes outside the list, such as -1 for no selection, are ignored and the tab stays.
    if (index >= 0 && index < all.size()) setTab(all.at(index));
}
int OverviewModel::windowIndex() const { return static_cast<int>(kWindowNames.indexOf(windowName())); }
void OverviewModel::setWindowIndex(int index) {
    if (index >= 0 && index < kWindowNames.size()) setWindowName(kWindowNames.at(index));
}
quint64 OverviewModel::usedMemoryBytes() const { return monitor_ ? monitor_->snapshot().usedMemoryBytes : 0; }
quint64 OverviewModel::totalMemoryBytes() const { return monitor_ ? monitor_->snapshot().totalMemoryBytes : 0; }
// Level 1 is normal pressure, so the chip raises no alarm before a monitor is set.
qint64 OverviewModel::pressureLevel() const { return monitor_ ? monitor_->snapshot().pressureLevel : 1; }

QList<MemorySegment> OverviewModel::memorySegments() const {
    if (!monitor_) return {};
    return MemorySegment::segments(monitor_->appUsages(), totalMemoryBytes(), memorySegmentLimit);
}

QVariantList OverviewModel::memorySegmentsVariant() const {
    // Once figures have been announced, this returns the stored list that matches them; before
    // that it computes one.
    return shown_ ? shown_->segmentValues : toVariantList(memorySegments());
}

QList<TopAppsRow> OverviewModel::rows() const {
    switch (tab_) {
    case OverviewTab::cpu: return monitor_ ? cpuRows(monitor_->appUsages()) : cpuRows({});
    // The total comes from the same monitor as the app list, and without a monitor the list is
    // simply empty.
    case OverviewTab::memory: return monitor_ ? memoryRows(monitor_->appUsages(), totalMemoryBytes()) : memoryRows({}, 0);
    case OverviewTab::diskByApp: return diskRows(appDisks_);
    }
    return {};
}

QVariantList OverviewModel::rowsVariant() const { return toVariantList(rows()); }

QString OverviewModel::listTitle() const {
    switch (tab_) {
    case OverviewTab::cpu: return QStringLiteral("Top Apps by CPU");
    case OverviewTab::memory: return QStringLiteral("Top Apps by Memory");
    case OverviewTab::diskByApp: return QStringLiteral("Installed Apps by Disk Size");
    }
    return {};
}

QString OverviewModel::listHint() const {
    return tab_ == OverviewTab::diskByApp ? QString() : QStringLiteral("Right-click an app to quit it.");
}

QString OverviewModel::listTint() const {
    switch (tab_) {
    case OverviewTab::cpu: return QStringLiteral("blue");
    case OverviewTab::memory: return QStringLiteral("purple");
    case OverviewTab::diskByApp: return QStringLiteral("orange");
    }
    return {};
}

QString OverviewModel::samplerError() const { return monitor_ ? monitor_->lastErrorText() : QString(); }

QVariantList OverviewModel::trendCards() const {
    const ui::ChartWindow w = window();
    // Read from the store on each build, because the live label turns the number of samples into a
    // time span with this interval.
    const double interval = core::loadMonitorIntervals(store()).cpu;
    // The day and week charts end with the last closed minute: the recorder stores the minute under way
    // with its first sample, and counting that sample would put a lone dot on a chart whose caption
    // says nothing is recorded yet, instead of its placeholder.
    const QDateTime now = closedMinutesEnd(platform::port<platform::Clock>().now());
    const core::MetricHistoryArchive* archive = history_ ? &history_->archive() : nullptr;
    struct Card {
        QString title, tint;
        QList<double> live;
        // Points into the recorder's archive or at the shared empty history; both outlive this
        // local list, so the histories need not be copied.
        const core::MetricHistory* archived;
    };
    QList<Card> cards{
        {QStringLiteral("CPU"), QStringLiteral("cpuTint"), monitor_ ? monitor_->cpuHistory() : QList<double>{},
         archive ? &archive->cpu : &emptyHistory()},
        {QStringLiteral("Memory"), QStringLiteral("memoryTint"), monitor_ ? monitor_->memoryHistory() : QList<double>{},
         archive ? &archive->memory : &emptyHistory()}};
    // Both branches are const objects of the same type, so the reference binds to the history
    // itself and taking its address below is valid.
    const core::MetricHistory& gpuArchive = archive ? archive->gpu : emptyHistory();
    if (gpuTrendShown(gpuHistory_, gpuArchive))
        cards.append({QStringLiteral("GPU"), QStringLiteral("gpuTint"), gpuHistory_, &gpuArchive});

    // Each card becomes a map with the texts and live values in common; the day and week windows
    // add the archived buckets.
    QVariantList out;
    for (const Card& c : cards) {
        const QString span = ui::chartWindowSpanLabel(w, static_cast<int>(c.live.size()), interval);
        QVariantMap m;
        m[QStringLiteral("title")] = c.title;
        m[QStringLiteral("tint")] = c.tint;
        m[QStringLiteral("live")] = w == ui::ChartWindow::live;
        m[QStringLiteral("values")] = numbers(c.live);
        m[QStringLiteral("caption")] = trendCaption(w, c.live, *c.archived, interval, now);
        if (w == ui::ChartWindow::live) {
            m[QStringLiteral("accessibilityTitle")] = c.title + QStringLiteral(" trend, ") + span;
        } else {
            QVariantList buckets;
            // Uses the same end time and span as the caption's coverage note, so the chart and the
            // words beneath it describe the same stretch.
            for (const auto& b : c.archived->series(60, now, windowSeconds(w)))
                buckets.append(b.empty ? QVariant::fromValue(nullptr) : QVariant(b.value));
            m[QStringLiteral("buckets")] = buckets;
            m[QStringLiteral("accessibilityTitle")] = c.title + QStringLiteral(", ") + span;
        }
        out.append(m);
    }
    return out;
}

bool OverviewModel::coresShown() const { return monitor_ && !monitor_->coreUsages().isEmpty(); }
QVariantList OverviewModel::coreUsages() const { return monitor_ ? numbers(monitor_->coreUsages()) : QVariantList{}; }

QVariantList OverviewModel::coreClusters() const {
    QVariantList out;
    // The clusters come from the machine's topology and carry core indices, not usage, so they can
    // be listed without a monitor.
    for (const auto& cluster : core::CPUTopology::current().clusters) {
        QVariantList cores;
        for (int i : cluster.coreIndices) cores.append(i);
        out.append(QVariantMap{{QStringLiteral("name"), cluster.name}, {QStringLiteral("cores"), cores}});
    }
    return out;
}

QString OverviewModel::coresTitle() const {
    return QStringLiteral("Cores · ") + core::CPUTopology::current().layoutText();
}

} // namespace kestrova::overview
