#pragma once

#include "core/SessionMarker.h"
#include "health/HealthIssue.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace kestrova::health {

class HeartbeatClock;

// Watches the program from inside: a one-second heartbeat on the main thread, and a thread
// ("Kestrova.health") that measures the heartbeat's silence, probes the process every minute (and at once
// when the main thread has been stuck for 4 s), keeps "health.log" and takes stack samples when the
// program runs poorly. Everything published here is read and written on the main thread.
class HealthWatchdog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The health watchdog is one of the program's services")
public:
    explicit HealthWatchdog(QObject* parent = nullptr);
    ~HealthWatchdog() override;

    // Starts once; a second call does nothing.
    void start();
    bool isStarted() const { return started_; }

    const std::optional<HealthReading>& latest() const { return latest_; }
    const QList<HealthIssue>& issues() const { return issues_; }
    void setIssues(QList<HealthIssue> issues);
    const std::optional<QDateTime>& lastCaptureAt() const { return lastCaptureAt_; }
    const QStringList& journalTail() const { return journalTail_; }
    const QStringList& errorTail() const { return errorTail_; }
    const core::SessionVerdict& previousSession() const { return previousSession_; }

    // The diagnostic report as text; the home folder reads "~".
    QString reportText() const;
    // "Kestrova-report-YYYY-MM-DD.txt"
    static QString reportFileName(const QDateTime& now);
    // Writes the report atomically to `path` and shows it in the file manager; false when the write failed.
    bool exportReport(const QString& path) const;
    // A stack sample with reason "manual"; true when it started.
    bool captureNow();
    void revealDiagnostics() const;
    void loadJournalTails();

    // A probe handed over from the watch loop.
    void applyProbe(const HealthReading& reading, const QList<HealthIssue>& issues, const std::optional<QDateTime>& captured);

    // The self-test stall: a finite decimal number with no blanks, else absent.
    static std::optional<double> parseSelfTestStall(const QByteArray& value);

signals:
    void changed();

private:
    struct Worker;

    bool started_ = false;
    std::optional<HealthReading> latest_;
    QList<HealthIssue> issues_;
    std::optional<QDateTime> lastCaptureAt_;
    QStringList journalTail_;
    QStringList errorTail_;
    core::SessionVerdict previousSession_;
    QTimer heartbeat_;
    std::shared_ptr<Worker> worker_;
};

} // namespace kestrova::health
