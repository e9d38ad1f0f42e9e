#include "progression/NoticedTodayModel.h"

#include "benchmark/BenchmarkEngine.h"
#include "benchmark/RunConditions.h"
#include "cleanup/CacheManager.h"
#include "ui/Theme.h"

#include <QMetaMethod>
#include <QSequentialIterable>

namespace kestrova::progression {

qint64 calendarDays(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    return from.toTimeZone(zone).date().daysTo(to.toTimeZone(zone).date());
}

ObjectiveInputs gatherObjectiveInputs(const ObjectiveSources& s, const RigProgress& rig) {
    ObjectiveInputs in;
    rig.fillDayFlags(in);
    const QDateTime todayStart = rig.today();
    const QTimeZone zone = rig.calendarZone();

    in.hasScannedCaches = s.hasCacheItems;
    in.reclaimableCacheBytes = s.cacheBytes;

    if (s.latestSnapshotAt) in.daysSinceStorageSnapshot = calendarDays(*s.latestSnapshotAt, todayStart, zone);
    if (s.weekComparison && !s.weekComparison->changes.isEmpty()) {
        const auto& changes = s.weekComparison->changes;
        const storage::StorageChange* biggest = &changes.first();
        for (const auto& c : changes)
            if (c.deltaBytes > biggest->deltaBytes) biggest = &c; // the first of equal maxima stays
        if (biggest->deltaBytes > 0) {
            const QDateTime& from = s.weekComparison->from;
            qint64 since = from.isValid() ? calendarDays(from, todayStart, zone) : 7;
            in.biggestGrowth = ObjectiveInputs::Growth{biggest->location.label, biggest->deltaBytes, std::max<qint64>(1, since)};
        }
    }

    in.hasBenchmarked = !s.history.isEmpty();
    in.systemVersion = s.systemVersion;
    if (!s.history.isEmpty()) {
        in.systemVersionAtLastBenchmark = s.history.first().conditions.systemVersion;
        in.daysSinceBenchmark = calendarDays(s.history.first().date, todayStart, zone);
    }

    in.adviceCount = s.adviceCount;
    in.adviceReclaimableBytes = s.adviceReclaimableBytes;
    return in;
}

namespace {
// A section's tint is a colour, or the name of one of the theme's colours ("purple", "accent").
QColor sectionTint(const QVariant& tint) {
    if (tint.metaType().id() == QMetaType::QColor) return tint.value<QColor>();
    const QVariant named = ui::Theme::instance().property(tint.toString().toLatin1().constData());
    return named.metaType().id() == QMetaType::QColor ? named.value<QColor>() : ui::Theme::instance().accent();
}
} // namespace

NoticedTodayModel::NoticedTodayModel(QObject* parent) : QObject(parent) {
    connect(this, &NoticedTodayModel::inputsChanged, this, [this] {
        rebuild();
        emit rowsChanged();
    });
}

void NoticedTodayModel::watch(QObject* source, const char* signal) {
    if (!source) return;
    const int index = source->metaObject()->indexOfSignal(signal);
    if (index < 0) return; // a service that does not publish this (yet)
    connect(source, source->metaObject()->method(index), this,
            metaObject()->method(metaObject()->indexOfMethod("inputsChanged()")));
}

void NoticedTodayModel::setRig(RigProgress* rig) {
    if (rig_ == rig) return;
    if (rig_) disconnect(rig_, nullptr, this, nullptr);
    rig_ = rig;
    watch(rig_, "profileChanged()");
    emit inputsChanged();
}

void NoticedTodayModel::setStorage(storage::StorageLedger* storage) {
    if (storage_ == storage) return;
    if (storage_) disconnect(storage_, nullptr, this, nullptr);
    storage_ = storage;
    watch(storage_, "snapshotsChanged()");
    emit inputsChanged();
}

void NoticedTodayModel::setCache(QObject* cache) {
    if (cache_ == cache) return;
    if (cache_) disconnect(cache_, nullptr, this, nullptr);
    cache_ = cache;
    watch(cache_, "itemsChanged()");
    emit inputsChanged();
}

void NoticedTodayModel::setBenchmarks(QObject* benchmarks) {
    if (benchmarks_ == benchmarks) return;
    if (benchmarks_) disconnect(benchmarks_, nullptr, this, nullptr);
    benchmarks_ = benchmarks;
    watch(benchmarks_, "historyChanged()");
    emit inputsChanged();
}

void NoticedTodayModel::setAdvisor(QObject* advisor) {
    if (advisor_ == advisor) return;
    if (advisor_) disconnect(advisor_, nullptr, this, nullptr);
    advisor_ = advisor;
    watch(advisor_, "advicesChanged()");
    emit inputsChanged();
}

void NoticedTodayModel::setSectionGroups(const QVariantList& groups) {
    sectionGroups_ = groups;
    emit inputsChanged();
}

ObjectiveSources NoticedTodayModel::sources() const {
    ObjectiveSources s;
    if (auto* cache = qobject_cast<cleanup::CacheManager*>(cache_.data())) {
        s.hasCacheItems = !cache->items().isEmpty();
        // What the cleaner itself says rebuilds, a nested cache counted once.
        s.cacheBytes = cache->rebuildableBytes();
    }
    if (storage_) {
        if (auto latest = storage_->latestSnapshot()) s.latestSnapshotAt = latest->takenAt;
        s.weekComparison = storage_->comparison(7);
    }
    if (auto* engine = qobject_cast<benchmark::BenchmarkEngine*>(benchmarks_.data())) s.history = engine->history();
    s.systemVersion = benchmark::systemVersionString();
    if (advisor_) {
        const QVariant advices = advisor_->property("advices");
        if (advices.isValid()) s.adviceCount = advices.value<QSequentialIterable>().size();
        s.adviceReclaimableBytes = advisor_->property("reclaimableBytes").toULongLong();
    }
    return s;
}

void NoticedTodayModel::rebuild() {
    board_ = rig_ ? DailyObjective::board(gatherObjectiveInputs(sources(), *rig_)) : QList<DailyObjective>{};
}

QVariantList NoticedTodayModel::rows() const {
    QVariantList out;
    for (const DailyObjective& o : board_) {
        QString sectionTitle = o.section;
        QColor tint = ui::Theme::instance().accent();
        for (const QVariant& group : sectionGroups_)
            for (const QVariant& item : group.toMap().value(QStringLiteral("items")).toList()) {
                const QVariantMap row = item.toMap();
                if (row.value(QStringLiteral("name")).toString() != o.section) continue;
                sectionTitle = row.value(QStringLiteral("title")).toString();
                tint = sectionTint(row.value(QStringLiteral("tint")));
            }
        out.append(QVariantMap{{QStringLiteral("id"), o.id()},
                               {QStringLiteral("title"), o.title},
                               {QStringLiteral("detail"), o.detail},
                               {QStringLiteral("symbol"), o.isDone ? QStringLiteral("checkmark.circle.fill") : o.symbol},
                               {QStringLiteral("section"), o.section},
                               {QStringLiteral("sectionTitle"), sectionTitle},
                               {QStringLiteral("tint"), o.isDone ? ui::Theme::instance().green() : tint},
                               {QStringLiteral("isDone"), o.isDone}});
    }
    return out;
}

QString NoticedTodayModel::header() const {
    if (board_.isEmpty()) return {};
    const auto done = std::count_if(board_.begin(), board_.end(), [](const DailyObjective& o) { return o.isDone; });
    return QStringLiteral("%1 of %2 acted on").arg(done).arg(board_.size());
}

} // namespace kestrova::progression
