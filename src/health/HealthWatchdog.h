#pragma once

#include "health/HealthIssue.h"

#include <QList>
#include <QObject>
#include <functional>

namespace kestrova::health {

// The self-health watchdog. Not built yet: it probes nothing.
class HealthWatchdog : public QObject {
    Q_OBJECT
public:
    explicit HealthWatchdog(QObject* parent = nullptr);

    // Starts once; a second call does nothing.
    void start();
    bool isStarted() const { return started_; }
    const QList<HealthIssue>& issues() const { return issues_; }
    void setIssues(QList<HealthIssue> issues) { issues_ = std::move(issues); }

private:
    bool started_ = false;
    QList<HealthIssue> issues_;
};

} // namespace kestrova::health
