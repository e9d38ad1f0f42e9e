#pragma once

#include "benchmark/BenchmarkModel.h"
#include "progression/RigProfile.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace kestrova::progression {

// Experience points for freed memory: 0 for nothing, 1 below 1 MiB, else min(30, 2.5 × log2(MiB)).
qint64 xpForFreedMemory(quint64 bytes);

// The progression engine. Not built yet: it keeps the profile in memory and awards points to nobody.
class RigProgress : public QObject {
    Q_OBJECT
public:
    explicit RigProgress(QString profilePath, QObject* parent = nullptr);

    void load();
    void repairBestComposite(const QList<benchmark::BenchmarkRun>& runs);

    RigProfile& profile() { return profile_; }
    const RigProfile& profile() const { return profile_; }
    // The latest advice scan found something.
    bool sawQuests = false;

    void award(qint64 points);
    void recordReclaim(quint64 bytes, qint64 items);
    void recordBenchmark(std::optional<double> compositeScore);
    void recordRemoval(quint64 bytes, qint64 items, bool removedApp);
    void recordScan(const QString& kind);
    // A section by its raw value: the first visit is recorded and re-checks the achievements.
    void visitSection(const QString& section);

    std::function<void()> onMilestone;

private:
    QString profilePath_;
    RigProfile profile_;
};

} // namespace kestrova::progression
