/*
 * Turns the state of several services into the small board of objectives QML shows. A service's
 * change signal, a swapped service or new section groups all end in inputsChanged, whose handler,
 * connected in the constructor, rebuilds board_ and then emits rowsChanged. A rebuild runs from
 * sources() through gatherObjectiveInputs() to DailyObjective::board(), while rows() and header()
 * only format the stored board_. The section groups affect titles and tints alone, never which
 * objectives are chosen.
 */
#include "progression/NoticedTodayModel.h"

#include "benchmark/BenchmarkEngine.h"
#include "benchmark/RunConditions.h"
#include "cleanup/CacheManager.h"
#include "ui/Theme.h"


namespace kestrova::progression {

// Both moments are moved into the zone before their dates are taken, so midnights are counted
// rather than spans of 24 hours: 23:50 to 00:10 the next day gives 1, and 00:10 to 23:50 on one
// day gives 0. The result is negative when `to` falls on an earlier day.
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

    // Without a snapshot the field keeps its default, so no snapshot is not mistaken for one taken
    // today, which would give 0.
    if (s.latestSnapshotAt) in.daysSinceStorageSnapshot = calendarDays(*s.latestSnapshotAt, todayStart, zone);
    if (s.weekComparison && !s.weekComparison->changes.isEmpty()) {
        const auto& changes = s.weekComparison->changes;
        // Points into the comparison held by `s`, which outlives this call, so no change is copied
        // during the search.
        const storage::StorageChange* biggest = &changes.first();
        for (const auto& c : changes)
            if (c.deltaBytes > biggest->deltaBytes) biggest = &c; // the first of equal maxima stays
        // The largest delta can still be zero or negative when nothing grew, and then no growth is
        // reported. Deltas of -5, 3 and 9 pick 9; -5 and -2 pick -2 and set nothing.
        if (biggest->deltaBytes > 0) {
            const QDateTime& from = s.weekComparison->from;
            // The fallback of 7 matches the comparison(7) asked for in sources(); change the two
            // together. The floor of 1 below makes a comparison that began today count as one day,
            // not zero.
            qint64 since = from.isValid() ? calendarDays(from, todayStart, zone) : 7;
            in.biggestGrowth = ObjectiveInputs::Growth{biggest->location.label, biggest->deltaBytes, std::max<qint64>(1, since)};
        }
    }

    in.hasBenchmarked = !s.history.isEmpty();
    in.systemVersion = s.systemVersion;
    // first() needs a non-empty list, and the history runs newest first, so this is the latest
    // run.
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
    // Checked before the name lookup, since a colour turned into a string would not be a property
    // name of the theme. A name the theme lacks yields an invalid variant and ends at the accent
    // colour.
    if (tint.metaType().id() == QMetaType::QColor) return tint.value<QColor>();
    const QVariant named = ui::Theme::instance().property(tint.toString().toLatin1().constData());
    return named.metaType().id() == QMetaType::QColor ? named.value<QColor>() : ui::Theme::instance().accent();
}
} // namespace

NoticedTodayModel::NoticedTodayModel(QObject* parent) : QObject(parent) {
    // The rebuild must come before rowsChanged, because bindings read rows() and header() again on
    // that signal and would otherwise get the old board.
    connect(this, &NoticedTodayModel::inputsChanged, this, [this] {
        rebuild();
        emit rowsChanged();
    });
}

template <typename Service, typename Signal>
void NoticedTodayModel::follow(QPointer<Service>& slot, Service* service, Signal changed) {
    // Setting the same service again must stop here: a second connect would add a duplicate
    // connection and rebuild twice for each change.
    if (slot == service) return;
    // Drops every connection from the old service to this model, so it can no longer trigger
    // rebuilds. The QPointer is already null if that service was destroyed.
    if (slot) disconnect(slot, nullptr, this, nullptr);
    slot = service;
    if (slot) connect(slot, changed, this, &NoticedTodayModel::inputsChanged);
    emit inputsChanged();
}

void NoticedTodayModel::setRig(RigProgress* rig) { follow(rig_, rig, &RigProgress::profileChanged); }

void NoticedTodayModel::setStorage(storage::StorageLedger* storage) {
    follow(storage_, storage, &storage::StorageLedger::snapshotsChanged);
}

void NoticedTodayModel::setCache(cleanup::CacheManager* cache) {
    follow(cache_, cache, &cleanup::CacheManager::itemsChanged);
}

void NoticedTodayModel::setBenchmarks(benchmark::BenchmarkEngine* benchmarks) {
    follow(benchmarks_, benchmarks, &benchmark::BenchmarkEngine::historyChanged);
}

void NoticedTodayModel::setAdvisor(alerts::AdvisorEngine* advisor) {
    follow(advisor_, advisor, &alerts::AdvisorEngine::advicesChanged);
}

void NoticedTodayModel::setSectionGroups(const QVariantList& groups) {
    sectionGroups_ = groups;
    emit inputsChanged();
}

ObjectiveSources NoticedTodayModel::sources() const {
    // A service that is not set leaves its fields at their defaults, so the board can be built
    // from whichever services are present.
    ObjectiveSources s;
    if (cache_) {
        s.hasCacheItems = !cache_->items().isEmpty();
        // What the cleaner's scan listed, whatever its grade, a nested cache counted once.
        s.cacheBytes = cache_->totalBytes();
    }
    if (storage_) {
        if (auto latest = storage_->latestSnapshot()) s.latestSnapshotAt = latest->takenAt;
        s.weekComparison = storage_->comparison(7);
    }
    if (benchmarks_) s.history = benchmarks_->history();
    s.systemVersion = benchmark::systemVersionString();
    if (advisor_) {
        s.adviceCount = advisor_->adviceCount();
        s.adviceReclaimableBytes = advisor_->reclaimableBytes();
    }
    return s;
}

void NoticedTodayModel::rebuild() {
    // The rig supplies today, the time zone and the day flags, so without one the board is empty
    // and the other services are not asked.
    board_ = rig_ ? DailyObjective::board(gatherObjectiveInputs(sources(), *rig_)) : QList<DailyObjective>{};
}

QVariantList NoticedTodayModel::rows() const {
    QVariantList out;
    for (const DailyObjective& o : board_) {
        // The raw section name and the accent colour stand when no group lists the section. The
        // search does not stop at a match, so the last of several matching items decides.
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
    // Counts over the same board_ that rows() lists, so the header and the rows agree.
    const auto done = std::count_if(board_.begin(), board_.end(), [](const DailyObjective& o) { return o.isDone; });
    return QStringLiteral("%1 of %2 acted on").arg(done).arg(board_.size());
}

} // namespace kestrova::progression
