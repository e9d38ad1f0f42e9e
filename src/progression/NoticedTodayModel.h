#pragma once

#include "alerts/AdvisorEngine.h"
#include "benchmark/BenchmarkEngine.h"
#include "benchmark/BenchmarkModel.h"
#include "cleanup/CacheManager.h"
#include "progression/RigObjectives.h"
#include "progression/RigProgress.h"
#include "storage/StorageChange.h"
#include "storage/StorageLedger.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::progression {

// The day's facts as the services hold them, before they become objective inputs.
struct ObjectiveSources {
    quint64 cacheBytes = 0;      // the summed size of every listed cache item
    bool hasCacheItems = false;
    std::optional<QDateTime> latestSnapshotAt;
    std::optional<storage::StorageComparison> weekComparison;
    QList<benchmark::BenchmarkRun> history; // newest first
    QString systemVersion;
    qint64 adviceCount = 0;
    quint64 adviceReclaimableBytes = 0;
};

// Whole calendar days from the day of `from` to the day of `to`, in `zone`.
qint64 calendarDays(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
// The inputs of the board; `today` and the day flags come from the record (fillDayFlags).
ObjectiveInputs gatherObjectiveInputs(const ObjectiveSources& sources, const RigProgress& rig);

// The "Noticed today" block: at most three objectives gathered from the cache manager, the storage
// ledger, the benchmark history, the advisor and the record, rebuilt whenever one of them publishes.
class NoticedTodayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::progression::RigProgress* rig READ rig WRITE setRig NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::storage::StorageLedger* storage READ storage WRITE setStorage NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::cleanup::CacheManager* cache READ cache WRITE setCache NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::benchmark::BenchmarkEngine* benchmarks READ benchmarks WRITE setBenchmarks NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::alerts::AdvisorEngine* advisor READ advisor WRITE setAdvisor NOTIFY inputsChanged)
    // The dashboard's section groups ({items: [{name, title, tint}]}), for each row's section title and tint.
    Q_PROPERTY(QVariantList sectionGroups READ sectionGroups WRITE setSectionGroups NOTIFY inputsChanged)
    // {id, title, detail, symbol, section, sectionTitle, tint, isDone}, in board order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString header READ header NOTIFY rowsChanged)
public:
    explicit NoticedTodayModel(QObject* parent = nullptr);

    RigProgress* rig() const { return rig_; }
    void setRig(RigProgress* rig);
    storage::StorageLedger* storage() const { return storage_; }
    void setStorage(storage::StorageLedger* storage);
    cleanup::CacheManager* cache() const { return cache_; }
    void setCache(cleanup::CacheManager* cache);
    benchmark::BenchmarkEngine* benchmarks() const { return benchmarks_; }
    void setBenchmarks(benchmark::BenchmarkEngine* benchmarks);
    alerts::AdvisorEngine* advisor() const { return advisor_; }
    void setAdvisor(alerts::AdvisorEngine* advisor);
    QVariantList sectionGroups() const { return sectionGroups_; }
    void setSectionGroups(const QVariantList& groups);

    QList<DailyObjective> board() const { return board_; }
    QVariantList rows() const;
    // "1 of 3 acted on"; empty with an empty board.
    QString header() const;
    ObjectiveSources sources() const;

signals:
    void inputsChanged();
    void rowsChanged();

private:
    void rebuild();
    // Follows one service: drops the old one's connections, rebuilds on `changed` of the new one.
    template <typename Service, typename Signal>
    void follow(QPointer<Service>& slot, Service* service, Signal changed);

    QPointer<RigProgress> rig_;
    QPointer<storage::StorageLedger> storage_;
    QPointer<cleanup::CacheManager> cache_;
    QPointer<benchmark::BenchmarkEngine> benchmarks_;
    QPointer<alerts::AdvisorEngine> advisor_;
    QVariantList sectionGroups_;
    QList<DailyObjective> board_;
};

} // namespace kestrova::progression
