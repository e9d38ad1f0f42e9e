#pragma once

#include "aiusage/TranscriptRoot.h"
#include "core/TimedMonitor.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

namespace kestrova::aiusage {

// The transcript ledger. Not built yet: it reads no transcript; start and stop keep its timer.
class TokenLedger : public QObject, public core::TimedMonitor {
    Q_OBJECT
public:
    explicit TokenLedger(QString checkpointPath, QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }

    QList<TranscriptRoot> roots;

    // The ledger's day key of a moment: "yyyy-MM-dd" of its calendar day in the current time zone.
    static QString dayKey(const QDateTime& time);

    // Both finish on the main thread and then call `done`.
    void rescanAll(std::function<void()> done = {});
    void recomputeRollups(std::function<void()> done = {});

    // The rollups the summaries read: estimated US dollars today and over the last 7 days, today's
    // tokens, every turn ever counted and the usage records of the last 300 seconds. Zero until the
    // transcripts are read.
    double todayCost() const { return todayCost_; }
    double weekCost() const { return weekCost_; }
    qint64 todayTokens() const { return todayTokens_; }
    qint64 allTimeTurns() const { return allTimeTurns_; }
    qint64 recentTurns() const { return recentTurns_; }

signals:
    void rollupsChanged();

private:
    double todayCost_ = 0, weekCost_ = 0;
    qint64 todayTokens_ = 0, allTimeTurns_ = 0, recentTurns_ = 0;
    QString checkpointPath_;
    QTimer timer_;
};

} // namespace kestrova::aiusage
