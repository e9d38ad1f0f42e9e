/*
 * Turns machine readings, the progression record and the advisor's findings into ready-to-show
 * text, fractions, colours and symbols. The free functions hold the rules for vitals and
 * suggestions and take plain values; RigViewModel reads its sources, passes their data through
 * those functions and packs the results into variant maps. Nothing is cached here: a source's
 * signal is forwarded as one of the model's own, and each getter reads the source again. Sources
 * may be null, and getters then fall back to empty or zero values. The one write to the record is
 * the snapshot count, which follows the ledger only after syncStorageSnapshots() has been called
 * once.
 */
#include "progression/RigViewModel.h"

#include "core/Formatters.h"
#include "core/VolumeUse.h"
#include "hardware/PowerMonitor.h"
#include "core/CPUTopology.h"
#include "progression/RigPresentation.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::progression {
namespace {

// Byte counts are unsigned and can exceed the top of qint64; capping them here before formatting
// keeps them in the range a signed 64-bit number can hold.
constexpr quint64 kLargestSigned = static_cast<quint64>(std::numeric_limits<qint64>::max());

QString percentText(double percent) { return QString::asprintf("%.1f%%", percent); }

// A total of 0 gives 0 instead of a division by zero, so the text and the gauge get a real number
// before any reading exists.
double share(quint64 part, quint64 total) { return total == 0 ? 0.0 : double(part) / double(total); }

} // namespace

// Sorts its own copy, so the advisor's list keeps its order. Advice without an impact counts as 0
// bytes and sinks to the end, and the stable sort leaves equal impacts in the order they came.
// Impacts of 5, none, 9, 5, 7 and 0 come out as 9, 7, 5, 5.
QList<core::Advice> topSuggestions(QList<core::Advice> advices) {
    std::stable_sort(advices.begin(), advices.end(), [](const core::Advice& a, const core::Advice& b) {
        return a.impactBytes.value_or(0) > b.impactBytes.value_or(0);
    });
    // The size test matters: resize on a shorter list would pad it with blank advice.
    if (advices.size() > 4) advices.resize(4);
    return advices;
}

// External power outranks a low charge in both tint and symbol: 15 percent on the charger is
// green, the same 15 percent unplugged is red.
RigVital batteryVital(const core::BatteryStatus& battery) {
    const ui::Theme& theme = ui::Theme::instance();
    // Tint and symbol start empty and are filled in below. The closing false turns off the load
    // ramp, because a full battery is not a heavy load and must not turn red.
    RigVital v{QStringLiteral("Battery"), core::formatBatteryCharge(battery), battery.percent / 100.0, {}, {}, false};
    const bool low = battery.percent <= 19;
    v.tint = battery.isCharging || battery.isPluggedIn ? theme.green() : low ? theme.red() : theme.teal();
    // The first match wins, so the charge picks the symbol only when the battery is neither
    // charging nor plugged in. Then 19 shows the 25 percent symbol, 59 the 50 percent one and 60
    // the 100 percent one.
    v.symbol = battery.isCharging    ? QStringLiteral("battery.100percent.bolt")
               : battery.isPluggedIn ? QStringLiteral("powerplug")
               : low                 ? QStringLiteral("battery.25percent")
               : battery.percent > 59 ? QStringLiteral("battery.100percent")
                                      : QStringLiteral("battery.50percent");
    return v;
}

// CPU, memory and disk are present on every call, in that order; GPU and battery are added only
// when there is a reading, so a missing one leaves no row rather than a zero. CPU and GPU arrive
// as percentages and are divided by 100 for the gauge, while memory and disk arrive as fractions
// and are multiplied for the text: a CPU at 42.5 gives "42.5%" and 0.425.
QList<RigVital> rigVitals(const core::ResourceSnapshot& s, std::optional<double> gpuUsage,
                          const std::optional<core::BatteryStatus>& battery) {
    const ui::Theme& theme = ui::Theme::instance();
    const double memory = share(s.usedMemoryBytes, s.totalMemoryBytes);
    const double disk = core::volumeUsedFraction(s);
    QList<RigVital> out{
        {QStringLiteral("CPU"), percentText(s.totalCPU), s.totalCPU / 100.0, theme.blue(), QStringLiteral("cpu"), true},
        {QStringLiteral("Memory"), percentText(memory * 100), memory, theme.purple(), QStringLiteral("memorychip"), true},
        {QStringLiteral("Disk"), percentText(disk * 100), disk, theme.orange(), QStringLiteral("internaldrive"), true},
    };
    if (gpuUsage)
        out.append({QStringLiteral("GPU"), percentText(*gpuUsage), *gpuUsage / 100.0, theme.green(),
                    QStringLiteral("display"), true});
    if (battery) out.append(batteryVital(*battery));
    return out;
}

// Takes a fraction, not a percentage: with the ramp on, 0.5 keeps the vital's own tint, 0.72 gives
// yellow and 0.9 gives red.
QColor vitalValueTint(double fraction, const QColor& tint, bool rampsWithLoad) {
    if (!rampsWithLoad) return tint;
    const double load = fraction * 100;
    if (load < 60) return tint;
    if (load < 85) return ui::Theme::instance().yellow();
    return ui::Theme::instance().red(); // 85 or more, and a load that is not a number
}

// Clusters keep the topology's order, each as its core count and name: 8 cores named A and 4 named
// B start the line with "8 A + 4 B".
QString hardwareLine(const core::CPUTopology& topology, quint64 totalMemoryBytes) {
    QStringList clusters;
    for (const auto& c : topology.clusters) clusters << QString::number(c.coreIndices.size()) + QLatin1Char(' ') + c.name;
    return clusters.join(QStringLiteral(" + ")) + QStringLiteral(" · ") +
           core::formatMemoryBytes(std::min(totalMemoryBytes, kLargestSigned)) + QStringLiteral(" memory");
}

RigViewModel::RigViewModel(QObject* parent) : QObject(parent) {
    // Getters put theme colours into the values they return, so a theme change makes those values
    // stale even though no source changed; both signals make listeners read them again.
    connect(&ui::Theme::instance(), &ui::Theme::changed, this, [this] {
        emit profileChanged();
        emit vitalsChanged();
    });
}

// The setters share this order: leave on the same pointer, drop the old source's connections,
// store the new one, connect it, then emit. Without the disconnect a replaced source would go on
// triggering updates, and emitting last means listeners already read from the new source. Null
// detaches.
void RigViewModel::setMonitor(core::SystemMonitor* monitor) {
    if (monitor_ == monitor) return;
    if (monitor_) disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = monitor;
    if (monitor_) connect(monitor_, &core::SystemMonitor::snapshotChanged, this, &RigViewModel::vitalsChanged);
    emit inputsChanged();
    emit vitalsChanged();
}

void RigViewModel::setPower(hardware::PowerMonitor* power) {
    if (power_ == power) return;
    if (power_) disconnect(power_, nullptr, this, nullptr);
    power_ = power;
    if (power_) connect(power_, &hardware::PowerMonitor::sampleChanged, this, &RigViewModel::vitalsChanged);
    emit inputsChanged();
    emit vitalsChanged();
}

void RigViewModel::setRig(RigProgress* rig) {
    if (rig_ == rig) return;
    if (rig_) disconnect(rig_, nullptr, this, nullptr);
    rig_ = rig;
    if (rig_) {
        connect(rig_, &RigProgress::profileChanged, this, &RigViewModel::profileChanged);
        // A change of the save error goes out as profileChanged too, so listeners to that signal
        // also pick up a new lastError().
        connect(rig_, &RigProgress::lastErrorChanged, this, &RigViewModel::profileChanged);
    }
    emit inputsChanged();
    emit profileChanged();
}

void RigViewModel::setAdvisor(alerts::AdvisorEngine* advisor) {
    if (advisor_ == advisor) return;
    if (advisor_) disconnect(advisor_, nullptr, this, nullptr);
    advisor_ = advisor;
    if (advisor_) {
        connect(advisor_, &alerts::AdvisorEngine::advicesChanged, this, &RigViewModel::advisorChanged);
        connect(advisor_, &alerts::AdvisorEngine::isScanningChanged, this, &RigViewModel::advisorChanged);
    }
    emit inputsChanged();
    emit advisorChanged();
}

void RigViewModel::setStorage(storage::StorageLedger* storage) {
    if (storage_ == storage) return;
    if (storage_) disconnect(storage_, nullptr, this, nullptr);
    storage_ = storage;
    if (storage_)
        connect(storage_, &storage::StorageLedger::snapshotsChanged, this, [this] {
            // Ledger changes are ignored until the first explicit sync, so a ledger that is still
            // filling before then does not alter the record or trigger an award.
            if (synced_) syncStorageSnapshots();
        });
    emit inputsChanged();
}

QString RigViewModel::brand() const {
    return core::CPUTopology::current().brand;
}

QString RigViewModel::hardwareLineText() const {
    return hardwareLine(core::CPUTopology::current(), monitor_ ? monitor_->snapshot().totalMemoryBytes : 0);
}

QColor RigViewModel::heroTint() const {
    // The optional is tested, not its value, so a best composite of 0 still gets its tier's
    // colour.
    if (!rig_ || !rig_->profile().stats.bestComposite) return ui::Theme::instance().accent();
    return tierColor(rigTierForComposite(*rig_->profile().stats.bestComposite));
}

int RigViewModel::tier() const {
    // −1 stands for no composite, as in RigProgress::bestTier, and cannot be confused with a tier
    // whose raw value is 0.
    if (!rig_ || !rig_->profile().stats.bestComposite) return -1;
    return static_cast<int>(rigTierForComposite(*rig_->profile().stats.bestComposite));
}

QVariant RigViewModel::composite() const {
    // An invalid QVariant reaches QML as undefined, which keeps "no result yet" apart from a score
    // of 0.
    if (!rig_ || !rig_->profile().stats.bestComposite) return {};
    return *rig_->profile().stats.bestComposite;
}

// Without a rig the level, the XP into it and its span are all worked out from 0 XP, so the three
// still agree with each other.
qint64 RigViewModel::level() const { return RigLevel::progress(rig_ ? rig_->xp() : 0).level; }
qint64 RigViewModel::into() const { return RigLevel::progress(rig_ ? rig_->xp() : 0).into; }
qint64 RigViewModel::span() const { return RigLevel::progress(rig_ ? rig_->xp() : 0).span; }

QVariantList RigViewModel::chips() const {
    const ui::Theme& theme = ui::Theme::instance();
    // Stands in when there is no rig. It must be declared before p and live as long, since p is a
    // reference to either this or the live record.
    const RigProfile empty;
    const RigProfile& p = rig_ ? rig_->profile() : empty;
    auto chip = [](const char* label, const QString& value, const char* symbol, const QColor& tint) {
        return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("symbol"), QString::fromUtf8(symbol)},
                           {QStringLiteral("tint"), tint}};
    };
    return {chip("Reclaimed", core::formatBytes(std::min(p.stats.bytesReclaimed, kLargestSigned)),
                 "arrow.down.left.and.arrow.up.right", theme.orange()),
            chip("Streak", QString::number(p.stats.dayStreak) + QLatin1Char('d'), "flame.fill", theme.orange()),
            chip("Benchmarks", QString::number(p.stats.benchmarkRuns), "flag.checkered", theme.cyan()),
            chip("Unlocked",
                 QStringLiteral("%1/%2").arg(p.unlocked.size()).arg(RigAchievement::catalogue().size()),
                 "trophy.fill", QColor::fromRgbF(0.95f, 0.75f, 0.20f))};
}

QString RigViewModel::achievementsCount() const {
    return QStringLiteral("%1 of %2").arg(rig_ ? rig_->profile().unlocked.size() : 0).arg(RigAchievement::catalogue().size());
}

// Lists the whole catalogue in its own order, locked entries included. The unlocked map is keyed
// by achievement id and holds the unlock date. A locked entry keeps its title, detail and XP but
// gets the lock symbol, the secondary tint and an empty date text. Progress is computed from the
// current counters either way, and is 0 for an achievement without a progress function.
QVariantList RigViewModel::achievements() const {
    const RigProfile empty;
    const RigProfile& p = rig_ ? rig_->profile() : empty;
    QVariantList out;
    for (const RigAchievement& a : RigAchievement::catalogue()) {
        const auto at = p.unlocked.find(a.id);
        const bool unlocked = at != p.unlocked.end();
        out.append(QVariantMap{
            {QStringLiteral("id"), a.id},
            {QStringLiteral("title"), a.title},
            {QStringLiteral("detail"), a.detail},
            {QStringLiteral("symbol"), unlocked ? a.symbol : QStringLiteral("lock.fill")},
            {QStringLiteral("tint"), unlocked ? gradeColor(a.grade) : ui::Theme::instance().secondary()},
            {QStringLiteral("xpText"), QStringLiteral("+%1 XP").arg(a.xp)},
            {QStringLiteral("unlocked"), unlocked},
            {QStringLiteral("unlockedText"),
             unlocked ? QStringLiteral("Unlocked ") + core::formatDate(at.value()) : QString()},
            {QStringLiteral("progress"), a.progress ? a.progress(p.stats) : 0.0}});
    }
    return out;
}

QString RigViewModel::lastError() const { return rig_ ? rig_->lastErrorText() : QString(); }

// Without a power source both optionals stay empty, so the GPU and battery rows drop out; without
// a monitor a default snapshot still yields the three basic rows. The tint is the vital's own
// colour, while valueTint may shift to yellow or red with load.
QVariantList RigViewModel::vitals() const {
    std::optional<double> gpu;
    std::optional<core::BatteryStatus> battery;
    if (power_) {
        gpu = power_->gpuUsage();
        battery = power_->battery();
    }
    QVariantList out;
    for (const RigVital& v : rigVitals(monitor_ ? monitor_->snapshot() : core::ResourceSnapshot{}, gpu, battery))
        out.append(QVariantMap{{QStringLiteral("key"), v.label},
                               {QStringLiteral("label"), v.label},
                               {QStringLiteral("value"), v.value},
                               {QStringLiteral("fraction"), v.fraction},
                               {QStringLiteral("tint"), v.tint},
                               {QStringLiteral("valueTint"), vitalValueTint(v.fraction, v.tint, v.rampsWithLoad)},
                               {QStringLiteral("symbol"), v.symbol},
                               {QStringLiteral("rampsWithLoad"), v.rampsWithLoad}});
    return out;
}

QVariantList RigViewModel::suggestions() const {
    QVariantList out;
    for (const core::Advice& a : topSuggestions(advisor_ ? advisor_->advices() : QList<core::Advice>{})) {
        // A missing impact and one of 0 bytes are treated alike: the impact text is empty rather
        // than a zero size.
        const quint64 impact = a.impactBytes.value_or(0);
        out.append(QVariantMap{{QStringLiteral("id"), a.id},
                               {QStringLiteral("icon"), a.icon},
                               {QStringLiteral("title"), a.title},
                               {QStringLiteral("detail"), a.detail},
                               {QStringLiteral("impactText"),
                                impact > 0 ? core::formatBytes(std::min(impact, kLargestSigned)) : QString()}});
    }
    return out;
}

bool RigViewModel::isScanning() const { return advisor_ && advisor_->isScanning(); }

// Only asks for the scan; its progress and results come back through the advisor signals connected
// in setAdvisor().
void RigViewModel::startScan() {
    if (advisor_) advisor_->requestScan();
}

void RigViewModel::syncStorageSnapshots() {
    // Set before the null check, so a call made while a source is still missing already lets later
    // ledger changes through.
    synced_ = true;
    if (!rig_ || !storage_) return;
    const qint64 count = storage_->snapshots().size();
    // An unchanged count stops here, so repeated signals do not cause needless award passes and
    // saves.
    if (count == rig_->profile().stats.storageSnapshots) return;
    // The count is replaced, not added to, so it can also fall: a record of 5 against a ledger of
    // 3 becomes 3. It must be stored before award(), which checks achievements against the
    // counters.
    rig_->profile().stats.storageSnapshots = count;
    // Zero pays no XP, but the call still unlocks what the new count earns and schedules the save.
    rig_->award(0);
}

} // namespace kestrova::progression
