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

private:
    QString checkpointPath_;
    QTimer timer_;
};

} // namespace kestrova::aiusage
