#include "aiusage/TokenLedger.h"

#include "core/LifecycleLog.h"
#include "core/RunOffMain.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <limits>
#include <optional>

namespace kestrova::aiusage {
using core::lifecycle;
using core::runOffMain;

TokenLedger::TokenLedger(QString checkpointPath, QObject* parent)
    : QObject(parent), checkpointPath_(std::move(checkpointPath)) {
    if (!checkpointPath_.isEmpty()) {
        LoadedCheckpoint loaded = LedgerCheckpoint::load(checkpointPath_);
        checkpoint_ = std::move(loaded.checkpoint);
        if (!loaded.keptAside && QFile::exists(checkpointPath_)) lastSaved_ = checkpoint_;
    }
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { scan(); });
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(saveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &TokenLedger::save);
    qCDebug(lifecycle).noquote() << "TokenLedger constructed";
}

TokenLedger::~TokenLedger() = default;

void TokenLedger::start(double seconds) {
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "TokenLedger start" << seconds;
    scan();
}

void TokenLedger::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "TokenLedger stop";
}

QString TokenLedger::dayKey(const QDateTime& time) {
    return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString TokenLedger::DayKeys::operator()(const QDateTime& time) {
    if (!time.isValid()) return TokenLedger::dayKey(time);
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const qint64 hour = secs >= 0 ? secs / 3600 : (secs - 3599) / 3600;
    auto offset = offsets_.constFind(hour);
    if (offset == offsets_.constEnd()) {
        const int first = QDateTime::fromSecsSinceEpoch(hour * 3600).offsetFromUtc();
        const int last = QDateTime::fromSecsSinceEpoch(hour * 3600 + 3599).offsetFromUtc();
        offset = offsets_.insert(hour, first == last ? std::optional<int>(first) : std::nullopt);
    }
    if (!*offset) return TokenLedger::dayKey(time);
    // The local day by arithmetic: 1970-01-01 is Julian day 2440588.
    const qint64 local = secs + **offset;
    const qint64 julianDay = (local >= 0 ? local / 86400 : (local - 86399) / 86400) + 2440588;
    auto key = keys_.constFind(julianDay);
    if (key == keys_.constEnd())
        key = keys_.insert(julianDay, QDate::fromJulianDay(julianDay).toString(QStringLiteral("yyyy-MM-dd")));
    return *key;
}

QList<TokenUsageRecord> TokenLedger::trimLiveTail(const QList<TokenUsageRecord>& records, const QDateTime& now) {
    // In UTC, as the records' times are: a local time would ask the zone again for every comparison.
    const QDateTime since = now.addSecs(-liveTailSeconds).toUTC();
    // A record dated ahead of the clock is no recent activity: it would read as live for centuries.
    const QDateTime until = now.addSecs(rollups::clockSkewSeconds).toUTC();
    QList<TokenUsageRecord> out;
    for (const TokenUsageRecord& r : records)
        if (r.timestamp >= since && r.timestamp <= until) out.append(r);
    return out;
}

void TokenLedger::scan(std::function<void()> done) {
    if (scanning_) {
        // Dropped, not queued.
        if (done) done();
        return;
    }
    if (done) scanWaiters_.append(std::move(done));
    startScan();
}

void TokenLedger::startScan() {
    scanning_ = true;
    emit scanChanged();
    const quint64 generation = generation_;
    const QDateTime moment = now();
    // A file exactly as long as its offset is fingerprinted only when it changed since the last scan
    // began (by the system's clock, as the file's own times are); the first scan after launch or a
    // reset checks every one.
    const std::optional<QDateTime> changedSince = std::exchange(lastScanStart_, QDateTime::currentDateTimeUtc());
    // The records are filed as they are read, into a copy of the checkpoint that replaces the ledger's
    // own when the scan is applied (nothing else changes it meanwhile; a full rescan drops the scan), so
    // that a large tree's records are never all held at once.
    runOffMain(
        this,
        [checkpoint = checkpoint_, roots = roots, moment, changedSince]() mutable {
            FiledScan filed;
            DayKeys days;
            const QDateTime since = moment.addSecs(-liveTailSeconds).toUTC();
            const QMap<QString, std::uint64_t> offsets = checkpoint.offsets, tails = checkpoint.tails;
            filed.outcome = transcript_scan::scanTranscripts(
                offsets, roots, tails,
                [&](ScannedRecord&& r) {
                    const auto filing = checkpoint.recordLine(r.file, r.ids, r.record, days(r.record.timestamp));
                    if (filing == LedgerCheckpoint::Filing::counted && r.record.timestamp >= since)
                        filed.recent.append(std::move(r.record));
                },
                changedSince);
            // The window of days ends tomorrow (a clock a little ahead), not at the latest date a
            // transcript claims.
            if (filed.outcome.recordCount > 0) checkpoint.pruneDays(days(moment.addDays(1)));
            checkpoint.offsets = std::move(filed.outcome.offsets);
            checkpoint.tails = std::move(filed.outcome.tails);
            filed.checkpoint = std::move(checkpoint);
            return filed;
        },
        [this, generation](FiledScan filed) { applyScan(std::move(filed), generation); });
}

void TokenLedger::rescanAll(std::function<void()> done) {
    qCDebug(lifecycle).noquote() << "TokenLedger rescanAll";
    ++generation_;
    checkpoint_ = LedgerCheckpoint{};
    lastScanStart_.reset();
    liveTail_.clear();
    sourceStats_.clear();
    lastRollupDay_.reset();
    unreadableLines_ = 0;
    if (done) scanWaiters_.append(std::move(done));
    if (scanning_)
        rescanPending_ = true; // the running scan's outcome is dropped, then the rescan's scan starts
    else
        startScan();
}

void TokenLedger::applyScan(FiledScan filed, quint64 generation) {
    if (generation != generation_) {
        scanning_ = false;
        if (rescanPending_) {
            rescanPending_ = false;
            startScan();
        }
        return;
    }
    const QDateTime moment = now();
    ScanOutcome& outcome = filed.outcome;
    checkpoint_ = std::move(filed.checkpoint);
    const bool brought = outcome.recordCount > 0;
    if (brought) {
        liveTail_.append(filed.recent);
        liveTail_ = trimLiveTail(liveTail_, moment);
    }
    for (auto it = outcome.stats.cbegin(); it != outcome.stats.cend(); ++it) {
        TranscriptSourceStats stats = it.value();
        const auto known = sourceStats_.constFind(it.key());
        if (known != sourceStats_.cend()) {
            stats.recordsFound += known->recordsFound;
        } else {
            // First scan since launch (or since a full rescan): the folder's turns already on record count
            // as found, or every working folder would read "no token usage recognised" after a restart.
            const auto root = std::find_if(roots.cbegin(), roots.cend(), [&](const TranscriptRoot& r) { return r.id == it.key(); });
            if (root != roots.cend()) stats.recordsFound = std::max(stats.recordsFound, turnsOnRecord(root->label));
        }
        sourceStats_.insert(it.key(), stats);
    }
    for (auto it = sourceStats_.begin(); it != sourceStats_.end();) {
        const bool current = std::any_of(roots.cbegin(), roots.cend(), [&](const TranscriptRoot& r) { return r.id == it.key(); });
        it = current ? std::next(it) : sourceStats_.erase(it);
    }
    unreadableLines_ += outcome.unreadableLines;
    lastScan_ = moment;
    lastError_ = outcome.error;

    const QDate today = moment.toLocalTime().date();
    if (brought || lastRollupDay_ != today) {
        lastRollupDay_ = today;
        runRollups([this] { finishScan(); });
        return;
    }
    // "Live" decays without new records: the recent count is cheap to keep current on every scan.
    const std::int64_t recent = rollups::recentTurns(liveTail_, moment);
    if (recent != rollups_.recentTurns) {
        rollups_.recentTurns = recent;
        emit rollupsChanged();
    }
    finishScan();
}

std::int64_t TokenLedger::turnsOnRecord(const QString& label) const {
    std::int64_t turns = 0;
    for (const TokenCounts& c : checkpoint_.bySource.value(label))
        turns = c.turns > std::numeric_limits<std::int64_t>::max() - turns ? std::numeric_limits<std::int64_t>::max() : turns + c.turns;
    return turns;
}

void TokenLedger::finishScan() {
    scheduleSave();
    scanning_ = false;
    emit scanChanged();
    const auto waiters = std::exchange(scanWaiters_, {});
    for (const auto& done : waiters) done();
}

void TokenLedger::recomputeRollups(std::function<void()> done) {
    qCDebug(lifecycle).noquote() << "TokenLedger recomputeRollups";
    runRollups(std::move(done));
}

void TokenLedger::runRollups(std::function<void()> done) {
    runOffMain(
        this,
        [byModel = checkpoint_.byModel, byDay = checkpoint_.byDay, byProject = checkpoint_.byProject,
         bySource = checkpoint_.bySource, tail = liveTail_, moment = now()] {
            return rollups::compute(byModel, byDay, byProject, bySource, tail, moment);
        },
        [this, done = std::move(done)](LedgerRollups result) {
            publish(result);
            if (done) done();
        });
}

void TokenLedger::publish(const LedgerRollups& result) {
    rollups_ = result;
    emit rollupsChanged();
}

void TokenLedger::scheduleSave() {
    if (checkpointPath_.isEmpty()) return;
    saveTimer_.start(); // a later scan replaces the pending save
}

void TokenLedger::save() {
    if (saving_) {
        saveAgain_ = true; // one write at a time; the newest state follows
        return;
    }
    saving_ = true;
    const LedgerCheckpoint copy = checkpoint_;
    runOffMain(
        this,
        [copy, last = lastSaved_, path = checkpointPath_]() -> std::optional<bool> {
            if (last && *last == copy) return std::nullopt; // the same bytes again
            return copy.write(path);
        },
        [this, copy](std::optional<bool> wrote) {
            saving_ = false;
            if (wrote && *wrote) lastSaved_ = copy;
            if (wrote && !*wrote) {
                lastError_ = saveFailedText;
                emit scanChanged();
            }
            emit saved();
            if (std::exchange(saveAgain_, false)) save();
        });
}

} // namespace kestrova::aiusage
