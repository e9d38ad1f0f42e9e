#pragma once

#include "aiusage/LedgerCheckpoint.h"
#include "aiusage/LedgerRollups.h"
#include "aiusage/TranscriptRoot.h"
#include "aiusage/TranscriptScan.h"
#include "core/TimedMonitor.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrova::aiusage {

// The transcript ledger: scans the transcript folders off the main thread from the checkpoint's offsets,
// files what it finds into the tallies, publishes the rollups and saves the checkpoint shortly after.
class TokenLedger : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int saveDelayMs = 5000;
    static constexpr qint64 liveTailSeconds = 3600;
    static inline const QString saveFailedText = QStringLiteral("The AI usage history could not be saved.");

    // An empty path reads and writes nothing.
    explicit TokenLedger(QString checkpointPath, QObject* parent = nullptr);
    ~TokenLedger() override;

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }

    QList<TranscriptRoot> roots;

    // The ledger's day key of a moment: "yyyy-MM-dd" of its calendar day in the current time zone.
    static QString dayKey(const QDateTime& time);
    // The same for many moments. Asking the system for local time reads the zone file's status anew each
    // time; this asks for the zone's offset once per hour of UTC time and uses it where it is the same
    // at both ends of that hour (an hour holding a change asks per moment).
    class DayKeys {
    public:
        QString operator()(const QDateTime& time);

    private:
        QHash<qint64, std::optional<int>> offsets_;
        QHash<qint64, QString> keys_;
    };
    // The records no older than an hour at `now`, in their order.
    static QList<TokenUsageRecord> trimLiveTail(const QList<TokenUsageRecord>& records, const QDateTime& now);

    // One scan; dropped while one runs. `done` runs on the main thread once it is applied (or dropped).
    void scan(std::function<void()> done = {});
    // Forgets every tally and offset and reads every transcript again; `done` runs once that is applied.
    void rescanAll(std::function<void()> done = {});
    // Prices the tallies again (the user's rates changed) and publishes.
    void recomputeRollups(std::function<void()> done = {});

    // For tests: the moment "now" and the save's debounce.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setSaveDelay(int ms) { saveTimer_.setInterval(ms); }

    bool isScanning() const { return scanning_; }
    std::optional<QDateTime> lastScan() const { return lastScan_; }
    std::optional<QString> lastError() const { return lastError_; }
    const QMap<QUuid, TranscriptSourceStats>& sourceStats() const { return sourceStats_; }
    // Lines since the process started (or the last full rescan) that mention usage but could not be read.
    qint64 unreadableLines() const { return unreadableLines_; }
    const LedgerCheckpoint& checkpoint() const { return checkpoint_; }
    const QList<TokenUsageRecord>& liveTail() const { return liveTail_; }
    const LedgerRollups& rollups() const { return rollups_; }

    // The figures the summaries read: estimated US dollars today and over the last 7 days, today's
    // tokens, every turn counted and the turns of the last 300 seconds. Zero until the first pass.
    double todayCost() const { return rollups_.todayCost; }
    double weekCost() const { return rollups_.weekCost; }
    double monthCost() const { return rollups_.monthCost; }
    double allTimeCost() const { return rollups_.allTimeCost; }
    qint64 todayTokens() const { return rollups_.todayTokens; }
    qint64 allTimeTurns() const { return rollups_.allTimeTurns; }
    qint64 recentTurns() const { return rollups_.recentTurns; }

signals:
    void rollupsChanged();
    void scanChanged(); // isScanning, lastScan, lastError, sourceStats
    void saved();       // a save finished (written, skipped as unchanged, or failed)

private:
    // A scan with its records already filed, off the main thread, into a copy of the checkpoint.
    struct FiledScan {
        ScanOutcome outcome;
        LedgerCheckpoint checkpoint;
        QList<TokenUsageRecord> recent; // the counted records no older than the live tail at the start
    };
    void startScan();
    void applyScan(FiledScan scan, quint64 generation);
    void finishScan();
    std::int64_t turnsOnRecord(const QString& sourceLabel) const; // over every model, saturating
    void runRollups(std::function<void()> done);
    void publish(const LedgerRollups& rollups);
    void scheduleSave();
    void save();
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    QString checkpointPath_;
    LedgerCheckpoint checkpoint_;
    std::optional<LedgerCheckpoint> lastSaved_; // what the file holds, so an unchanged save is skipped
    QList<TokenUsageRecord> liveTail_;
    LedgerRollups rollups_;
    QMap<QUuid, TranscriptSourceStats> sourceStats_;
    std::optional<QDateTime> lastScan_;
    std::optional<QString> lastError_;
    std::optional<QDate> lastRollupDay_;
    std::optional<QDateTime> lastScanStart_;
    qint64 unreadableLines_ = 0;
    bool scanning_ = false;
    bool saving_ = false;
    bool saveAgain_ = false;
    // A full rescan bumps it, so a scan started before the reset never pairs its old offsets with the
    // emptied tallies.
    quint64 generation_ = 0;
    bool rescanPending_ = false;
    QList<std::function<void()>> scanWaiters_;
    Clock clock_;
    QTimer timer_;
    QTimer saveTimer_;
};

} // namespace kestrova::aiusage
