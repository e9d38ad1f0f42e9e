#pragma once

#include "benchmark/BenchmarkModel.h"

#include <QList>
#include <QObject>
#include <functional>

namespace kestrova::core {
class SystemMonitor;
}

namespace kestrova::benchmark {

// The benchmark runner. Not built yet: it runs nothing and keeps no history.
class BenchmarkEngine : public QObject {
    Q_OBJECT
public:
    explicit BenchmarkEngine(core::SystemMonitor& monitor, QObject* parent = nullptr);

    void loadHistory();
    // Stored runs, newest first.
    const QList<BenchmarkRun>& history() const { return history_; }

    std::function<void(std::optional<double> compositeScore)> onRunRecorded;

private:
    core::SystemMonitor& monitor_;
    QList<BenchmarkRun> history_;
};

} // namespace kestrova::benchmark
