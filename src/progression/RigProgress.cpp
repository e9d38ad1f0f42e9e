/*
 * Keeps the user's live progression record and turns finished actions into XP, unlocks,
 * celebrations and a saved file. Each record method first updates the counters and then calls
 * grant, which adds XP, checks achievements against those counters, sends the signals and
 * schedules a save. A save is a copy of the profile that waits for a timer and is written on a
 * single background thread, with the result reported back here. load must run before recording,
 * because it replaces the profile and drops any waiting save.
 */
#include "progression/RigProgress.h"

#include "core/DiagnosticsJournal.h"
#include "core/JournalFormat.h"
#include "core/LifecycleLog.h"
#include "core/Log.h"
#include "core/StateFileRead.h"
#include "platform/Clock.h"
#include "platform/Port.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kestrova::progression {
using core::lifecycle;

namespace {

constexpr qsizetype maxCelebrations = 4;

// Time is read through the clock port only, so a substituted clock governs days, unlock instants
// and streaks alike.
QDateTime now() { return platform::port<platform::Clock>().now(); }

RigCelebration achievementCelebration(const RigAchievement& a) {
    return {QUuid::createUuid(), a.title, QStringLiteral("+") + QString::number(a.xp) + QStringLiteral(" XP · ") + a.detail,
            a.symbol, a.grade};
}

RigCelebration levelCelebration(qint64 level) {
    return {QUuid::createUuid(), QStringLiteral("Level ") + QString::number(level),
            QStringLiteral("You reached a new level."), QStringLiteral("arrow.up.circle.fill"), std::nullopt};
}

// A result's score with invalid readings counted: what a run reported before they were left out.
std::optional<double> scoreCountingInvalid(const benchmark::BenchmarkResult& r) {
    if (!r.value || !std::isfinite(*r.value) || !(*r.value > 0)) return std::nullopt;
    // Lower latency is better, so the ratio is turned round: half the reference latency scores
    // 2000, just as double the reference does for the other kinds.
    if (r.kind == benchmark::BenchmarkKind::memoryLatency) return benchmark::reference(r.kind) / *r.value * 1000;
    return *r.value / benchmark::reference(r.kind) * 1000;
}

std::optional<double> recordedComposite(const benchmark::BenchmarkRun& run) {
    QList<double> means;
    // Averages within each category first and then across categories, so a category with many
    // tests weighs no more than one with a single test.
    for (benchmark::BenchmarkCategory c : benchmark::allBenchmarkCategories) {
        QList<double> scores;
        for (const auto& r : run.results) {
            if (benchmark::category(r.kind) != c) continue;
            if (auto s = scoreCountingInvalid(r)) scores.append(*s);
        }
        if (auto mean = benchmark::geometricMean(scores)) means.append(*mean);
    }
    return benchmark::geometricMean(means);
}

bool hasInvalidReading(const benchmark::BenchmarkRun& run) {
    return std::any_of(run.results.cbegin(), run.results.cend(), [](const auto& r) { return r.isInvalidReading(); });
}

// Used for the journal text: an absent or non-finite score reads as 0, and 1234.9 reads as 1234.
qint64 wholePart(std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return 0;
    return static_cast<qint64>(std::trunc(*v));
}

} // namespace

// These strings are stored in the profile as scan types and as keys of the paid days, so changing
// one would orphan what is already saved.
QString rawValue(RigScanKind kind) {
    switch (kind) {
    case RigScanKind::cache: return QStringLiteral("cache");
    case RigScanKind::storage: return QStringLiteral("storage");
    case RigScanKind::optimize: return QStringLiteral("optimize");
    case RigScanKind::apps: return QStringLiteral("apps");
    }
    return {};
}

std::optional<RigScanKind> rigScanKindFromRaw(QStringView raw) {
    for (RigScanKind k : {RigScanKind::cache, RigScanKind::storage, RigScanKind::optimize, RigScanKind::apps})
        if (raw == rawValue(k)) return k;
    return std::nullopt;
}

RigProgress::RigProgress(QString storeURL, QObject* parent)
    : QObject(parent), storeURL_(std::move(storeURL)) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(std::chrono::milliseconds(1000));
    connect(&saveTimer_, &QTimer::timeout, this, &RigProgress::startWrite);
    // One thread makes the writes run in the order they were queued, so an older copy cannot land
    // on top of a newer one.
    writer_.setMaxThreadCount(1);
    writer_.setThreadPriority(QThread::LowPriority);
    qCDebug(lifecycle).noquote() << "RigProgress constructed";
}

RigProgress::~RigProgress() {
    // Changes still waiting for the timer are written here on the calling thread, or the last
    // second of progress would be lost.
    flushPendingSave();
    writer_.waitForDone();
}

QTimeZone RigProgress::zone() const {
    // A system without zone data counts days in UTC rather than not at all.
    const QTimeZone current = timeZone_ ? *timeZone_ : QTimeZone::systemTimeZone();
    return current.isValid() ? current : QTimeZone::utc();
}

QDateTime RigProgress::today() const {
    const QTimeZone z = zone();
    // A day is stored as the UTC instant at which it begins locally. At UTC+2, 23:30 UTC on Monday
    // is already 01:30 on Tuesday, so the result is 22:00 UTC on Monday. Using the start of day
    // for each event lets plain equality answer whether two events share a day.
    return now().toTimeZone(z).date().startOfDay(z).toUTC();
}

void RigProgress::fillDayFlags(ObjectiveInputs& inputs) const {
    const QDateTime day = today();
    const auto& s = profile_.stats;
    inputs.today = now();
    inputs.reclaimedToday = s.lastReclaimDay == day;
    inputs.benchmarkedToday = s.lastBenchmarkDay == day;
    // A kind that was never paid yields an invalid date, which does not equal a real day, so the
    // flag stays false.
    inputs.storageScannedToday = s.scansPaidOn.value(rawValue(RigScanKind::storage)) == day;
    inputs.optimizeScannedToday = s.scansPaidOn.value(rawValue(RigScanKind::optimize)) == day;
}

void RigProgress::load() {
    qCDebug(lifecycle).noquote() << "RigProgress load";
    RigProfile loaded;
    // Without an absolute path nothing is read, and the session runs on a default profile.
    if (!storeURL_.isEmpty() && !QDir::isRelativePath(storeURL_)) {
        // A record read only in part is used, and kept as it was: the next save writes what was read.
        const core::StateLoad read =
            core::loadStateFile(storeURL_, core::stateFileEntry(core::StateFile::rigProfile).maxBytes,
                                QStringLiteral("rig"), [&loaded](const QByteArray& bytes, QString&) {
                                    bool damaged = false;
                                    auto decoded = RigProfile::decode(bytes, &damaged);
                                    if (!decoded) return core::Decoded::unreadable;
                                    // Assigned only after a successful decode, so an unreadable
                                    // file leaves the default profile in place.
                                    loaded = std::move(*decoded);
                                    return damaged ? core::Decoded::partly : core::Decoded::whole;
                                });
        // Progress is not saved this session, so the file that could not be moved stays as it is.
        storeBlocked_ = read.stuck();
    }
    // A save waiting for the placeholder profile held before loading would write it over the user's file.
    saveTimer_.stop();
    pending_.reset();
    profile_ = std::move(loaded);
    // Copied before this session's visits are added, so it still tells which sections were new at
    // launch.
    sectionsVisitedAtLaunch_ = profile_.stats.sectionsVisited;
    loaded_ = true;
    emit profileChanged();
    // Comes last because the streak is judged from the loaded record; on an empty one it would
    // restart at 1.
    registerDay();
}

void RigProgress::registerDay() {
    const QDateTime instant = now();
    const QDateTime day = today();
    if (!profile_.firstSeen) profile_.firstSeen = instant;
    // The same day has been counted already, so a second launch brings neither streak nor XP.
    if (profile_.lastSeenDay && *profile_.lastSeenDay == day) return;
    auto& s = profile_.stats;
    // Calendar arithmetic: across a change of summer time a day is 23 or 25 hours long.
    const bool consecutive =
        profile_.lastSeenDay && profile_.lastSeenDay->isValid() &&
        profile_.lastSeenDay->toTimeZone(zone()).addDays(1) == day;
    // A streak of 4 last seen yesterday becomes 5; a skipped day, a first launch or a last day in
    // the future starts again at 1.
    if (consecutive) addSaturating(s.dayStreak, 1);
    else s.dayStreak = 1;
    s.bestDayStreak = std::max(s.bestDayStreak, s.dayStreak);
    addSaturating(s.daysActive, 1);
    profile_.lastSeenDay = day;
    // The counters must be final before this call, since grant tests achievements against them and
    // copies the profile for saving.
    grant(15);
}

void RigProgress::award(qint64 amount) {
    qCDebug(lifecycle).noquote() << "RigProgress award" << amount;
    grant(amount);
}

// The common end of every recorded action. An amount of 0 is valid: it adds no XP itself but still
// looks for newly earned achievements and schedules a save.
void RigProgress::grant(qint64 amount) {
    const qint64 levelBefore = profile_.level();
    const qint64 xpBefore = profile_.xp;
    const qsizetype countBefore = celebrations_.size();
    addSaturating(profile_.xp, amount);

    const QDateTime instant = now();
    for (const RigAchievement& a : RigAchievement::catalogue()) {
        // Being in the unlocked map is what prevents a second payout. One pass is enough, because
        // an achievement adds XP but does not change the stats that isEarned reads.
        if (profile_.unlocked.contains(a.id) || !a.isEarned(profile_.stats)) continue;
        profile_.unlocked.insert(a.id, instant);
        addSaturating(profile_.xp, a.xp);
        celebrations_.prepend(achievementCelebration(a));
    }
    const qint64 levelAfter = profile_.level();
    // Compared after the achievements have paid, so their XP counts too. From 90 XP, an award of
    // 15 reaches 105 and level 2. Several levels gained at once give one celebration, for the
    // highest.
    if (levelAfter > levelBefore) celebrations_.prepend(levelCelebration(levelAfter));

    // Taken before trimming. With four celebrations shown and one added, the size goes from 5 back
    // to 4, and only this count reveals that the content changed.
    const qsizetype countAfter = celebrations_.size();
    while (celebrations_.size() > maxCelebrations) celebrations_.removeLast();
    if (profile_.xp > xpBefore) {
        // The amount includes achievement XP, not just what was asked for. The new id tells two
        // equal awards in a row apart.
        lastAward_ = RigAward{QUuid::createUuid(), profile_.xp - xpBefore};
        emit lastAwardChanged();
    }
    emit profileChanged();
    if (countAfter != countBefore || celebrations_.size() != countBefore) emit celebrationsChanged();
    if (countAfter > countBefore && onMilestone) onMilestone();
    scheduleSave();
}

void RigProgress::dismiss(const QUuid& id) {
    const qsizetype removed = celebrations_.removeIf([&](const RigCelebration& c) { return c.id == id; });
    if (removed > 0) emit celebrationsChanged();
}

void RigProgress::scheduleSave() {
    // A newer copy replaces the waiting one, so a burst of changes ends in one write of the latest
    // state.
    pending_ = profile_;
    // Not restarted by later changes: they join the save already waiting, at most a second after the first,
    // so changes that keep coming are still saved.
    if (!saveTimer_.isActive()) saveTimer_.start();
}

bool RigProgress::canWrite() const {
    return !storeBlocked_ && !storeURL_.isEmpty() && !QDir::isRelativePath(storeURL_);
}

void RigProgress::startWrite() {
    // A flush may already have taken the waiting copy.
    if (!pending_) return;
    RigProfile copy = std::move(*pending_);
    // Moving from an optional leaves it engaged, so without the reset the same slot would look
    // like another waiting save.
    pending_.reset();
    if (!canWrite()) {
        finishWrite(false);
        return;
    }
    // The worker gets its own copies of the profile, path and write function and touches no
    // member. The continuation runs in this object's thread, so finishWrite may change members and
    // emit signals without a lock.
    QtConcurrent::run(&writer_, [write = write_, copy = std::move(copy), path = storeURL_] { return write(copy, path); })
        .then(this, [this](bool ok) { finishWrite(ok); });
}

bool RigProgress::flushPendingSave() {
    saveTimer_.stop();
    // A background write still running has to finish first, or its older copy could replace the
    // one written below.
    writer_.waitForDone();
    // True here means only that nothing was waiting; the outcome of a background write is reported
    // through finishWrite.
    if (!pending_) return true;
    const RigProfile copy = std::move(*pending_);
    pending_.reset();
    const bool ok = canWrite() && write_(copy, storeURL_);
    finishWrite(ok);
    return ok;
}

void RigProgress::finishWrite(bool ok) {
    if (ok) {
        // A later success clears the message of an earlier failure, since each write carries the
        // whole profile.
        setLastError(std::nullopt);
    } else {
        core::logRigProfileWriteFailed(storeURL_);
        const QString name = storeURL_.isEmpty() ? QStringLiteral("rig-profile.json") : QFileInfo(storeURL_).fileName();
        setLastError(QStringLiteral("Your progress could not be saved to ") + name + QStringLiteral(". ") +
                     QStringLiteral("XP and unlocks earned since launch will be lost when Kestrova quits."));
    }
    emit saved(ok);
}

void RigProgress::setLastError(std::optional<QString> error) {
    // Repeated failures produce the same text, and listeners are told only when it changes.
    if (lastError_ == error) return;
    lastError_ = std::move(error);
    emit lastErrorChanged();
}

void RigProgress::recordReclaim(quint64 bytes, qint64 items) {
    qCDebug(lifecycle).noquote() << "RigProgress recordReclaim" << bytes << items;
    // An empty clean-up must not mark today as a reclaim day, which would tick off that objective.
    if (items <= 0 && bytes == 0) return;
    auto& s = profile_.stats;
    addSaturating(s.bytesReclaimed, bytes);
    addSaturating(s.itemsReclaimed, items); // a negative count adds nothing
    s.lastReclaimDay = today();
    // XP depends on bytes alone: many empty files raise the item counter but pay nothing.
    grant(xpForReclaimedBytes(bytes));
}

void RigProgress::recordRemoval(quint64 bytes, qint64 items, bool uninstalledApp) {
    qCDebug(lifecycle).noquote() << "RigProgress recordRemoval" << bytes << items << uninstalledApp;
    // An uninstall counts even when it freed no bytes, so the flag is part of the test.
    if (bytes == 0 && items <= 0 && !uninstalledApp) return;
    auto& s = profile_.stats;
    addSaturating(s.bytesReclaimed, bytes);
    addSaturating(s.itemsReclaimed, items);
    s.lastReclaimDay = today();
    qint64 amount = xpForReclaimedBytes(bytes);
    if (uninstalledApp) {
        addSaturating(s.appsUninstalled, 1);
        // The byte award is capped at 60, so the total is at most 85 and plain addition cannot
        // overflow.
        amount += 25;
    }
    grant(amount);
}

RigCelebration RigProgress::tierCelebration(RigTier tier) {
    // The 150 in this text is the bonus that recordBenchmark adds on a climb; the two have to
    // change together.
    return {QUuid::createUuid(), title(tier), QStringLiteral("+150 XP · A rank you have not held before."), symbol(tier),
            std::nullopt};
}

void RigProgress::recordBenchmark(std::optional<double> composite) {
    qCDebug(lifecycle).noquote() << "RigProgress recordBenchmark" << composite.value_or(-1);
    auto& s = profile_.stats;
    addSaturating(s.benchmarkRuns, 1);
    s.lastBenchmarkDay = today();
    // A run without a composite counts as a run and pays 40, but says nothing about being faster
    // or slower, so the best score and the slower count stay as they are.
    if (!composite) {
        grant(40);
        return;
    }
    // Copied before the best is overwritten, since both the amount and the climb are judged
    // against the old value.
    const std::optional<double> previous = s.bestComposite;
    // A first score is measured against 0. A score equal to the best is not an improvement and
    // takes the path at the end.
    if (*composite > previous.value_or(0)) {
        // With a best of 780, a run at 820 pays 100 for the improvement and 150 for moving from
        // silver to gold, 250 in all. A first score of 1200 pays 40 + 150 = 190.
        const qint64 amount = previous ? 100 : 40;
        // The comeback has to be counted before the next line clears the slower runs it depends
        // on.
        if (s.slowerRunsSinceBest > 0) addSaturating(s.comebacks, 1);
        s.slowerRunsSinceBest = 0;
        const RigTier newTier = rigTierForComposite(*composite);
        // A first score counts as a climb even when it lands in bronze. The comparison relies on
        // the tiers being declared lowest first.
        const bool climbed = !previous || rigTierForComposite(*previous) < newTier;
        s.bestComposite = composite;
        if (!climbed) {
            grant(amount);
        } else {
            // Added ahead of grant so that unlocks and a new level appear above it; grant also
            // trims the list back to its limit.
            celebrations_.prepend(tierCelebration(newTier));
            emit celebrationsChanged();
            grant(amount + 150);
        }
        return;
    }
    addSaturating(s.slowerRunsSinceBest, 1);
    grant(40);
}

void RigProgress::recordScan(RigScanKind kind) {
    const QString raw = rawValue(kind);
    qCDebug(lifecycle).noquote() << "RigProgress recordScan" << raw;
    auto& s = profile_.stats;
    s.scanTypesCompleted.insert(raw);
    const QDateTime day = today();
    // A kind pays 5 XP once per day. A repeat still goes through grant with 0, so the record is
    // checked and saved.
    if (s.scansPaidOn.value(raw) == day) {
        grant(0);
        return;
    }
    s.scansPaidOn.insert(raw, day);
    grant(5);
}

void RigProgress::visitSection(const QString& section) {
    if (profile_.stats.sectionsVisited.contains(section)) return;
    profile_.stats.sectionsVisited.insert(section);
    // A visit pays no XP of its own, but a new section can complete an achievement.
    grant(0);
}

std::optional<double> RigProgress::correctedBestComposite(std::optional<double> best,
                                                          const QList<benchmark::BenchmarkRun>& history) {
    if (!best) return std::nullopt;
    // Without any runs there is no evidence against the stored score, so it stands.
    if (history.isEmpty()) return best;
    for (const auto& run : history) {
        if (!hasInvalidReading(run)) continue;
        const auto recorded = recordedComposite(run);
        // The stored best is traced to this run when the two scores, invalid readings included,
        // differ by less than half a point. The negated test also skips a NaN difference.
        if (!recorded || !(std::abs(*recorded - *best) < 0.5)) continue;
        // The best came from this run: what the valid readings of the comparable runs support.
        std::optional<double> highest;
        for (const auto& other : history) {
            // Runs made under conditions that raised a warning are not comparable and may not set
            // the new best.
            if (!other.conditions.warnings().isEmpty()) continue;
            if (const auto valid = other.composite(); valid && (!highest || *valid > *highest)) highest = valid;
        }
        // If no comparable run has a valid composite, the best is removed and the profile becomes
        // unranked.
        if (!highest) return std::nullopt;
        // The correction can only lower the score: a stored 2600 with a highest valid 1450 becomes
        // 1450, while a highest of 2700 leaves it at 2600.
        return std::min(*best, *highest);
    }
    return best;
}

bool RigProgress::repairBestComposite(const QList<benchmark::BenchmarkRun>& history) {
    qCDebug(lifecycle).noquote() << "RigProgress repairBestComposite" << history.size();
    const std::optional<double> stored = profile_.stats.bestComposite;
    const std::optional<double> corrected = correctedBestComposite(stored, history);
    // An unaffected score comes back as the same value, so exact comparison is enough, and no
    // journal entry, signal or save follows.
    if (corrected == stored) return false;
    // Set directly instead of through grant, so a correction pays nothing and takes back no XP or
    // unlock earned with the old score.
    profile_.stats.bestComposite = corrected;
    core::logRigBestCompositeCorrected();
    core::writeJournal(static_cast<int>(core::JournalLevel::info), QStringLiteral("rig"),
                       QStringLiteral("Stored best benchmark score corrected from an invalid reading (") +
                           QString::number(wholePart(stored)) + QStringLiteral(" to ") +
                           QString::number(wholePart(corrected)) + QStringLiteral(")."));
    emit profileChanged();
    scheduleSave();
    return true;
}

int RigProgress::bestTier() const {
    const auto& best = profile_.stats.bestComposite;
    // −1 is the value RigLooks shows as unranked.
    return best ? static_cast<int>(rigTierForComposite(*best)) : -1;
}

QVariantList RigProgress::celebrationList() const {
    QVariantList out;
    for (const RigCelebration& c : celebrations_) {
        // Celebrations are handed over as plain maps for QML; a missing grade becomes −1, which
        // RigLooks answers with the accent colour.
        out.append(QVariantMap{{QStringLiteral("id"), c.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("title"), c.title},
                               {QStringLiteral("detail"), c.detail},
                               {QStringLiteral("symbol"), c.symbol},
                               {QStringLiteral("tint"), c.tint ? static_cast<int>(*c.tint) : -1}});
    }
    return out;
}

QVariantList RigProgress::achievements() const {
    QVariantList out;
    for (const RigAchievement& a : RigAchievement::catalogue()) {
        // Progress is computed from the current counters while "unlocked" comes from the saved
        // map, so an achievement stays unlocked even if its counter later falls.
        out.append(QVariantMap{{QStringLiteral("id"), a.id},
                               {QStringLiteral("title"), a.title},
                               {QStringLiteral("detail"), a.detail},
                               {QStringLiteral("symbol"), a.symbol},
                               {QStringLiteral("grade"), static_cast<int>(a.grade)},
                               {QStringLiteral("xp"), a.xp},
                               {QStringLiteral("progress"), a.progress(profile_.stats)},
                               {QStringLiteral("unlocked"), profile_.unlocked.contains(a.id)}});
    }
    return out;
}

} // namespace kestrova::progression
