/*
 * Backs the badge and the legend of the reclaim ranks. Both resolve colours from the theme when
 * read and pass its change signal on as their own, so bindings read them again after a theme
 * switch.
 */
#include "storage/ReclaimRankViewModels.h"

#include "ui/Theme.h"

namespace kestrova::storage {

QColor reclaimRankColor(core::ReclaimRank rank) {
    return ui::Theme::instance().tint(core::reclaimRankTint(rank));
}

ReclaimRankBadgeModel::ReclaimRankBadgeModel(QObject* parent) : QObject(parent) {
    connect(&ui::Theme::instance(), &ui::Theme::changed, this, &ReclaimRankBadgeModel::changed);
}

// Sets rank and reason before the one signal, so no binding sees a new rank beside an old reason.
// It signals even when nothing differs.
void ReclaimRankBadgeModel::setVerdict(const core::ReclaimVerdict& verdict) {
    rank_ = verdict.rank;
    reason_ = verdict.reason;
    emit changed();
}

void ReclaimRankBadgeModel::setRank(int raw) {
    const auto r = core::reclaimRankFromRaw(raw);
    if (!r || *r == rank_) return;
    rank_ = *r;
    emit changed();
}

void ReclaimRankBadgeModel::setReason(const QString& reason) {
    if (reason == reason_) return;
    reason_ = reason;
    emit changed();
}

void ReclaimRankBadgeModel::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    emit changed();
}

ReclaimRankLegendModel::ReclaimRankLegendModel(QObject* parent) : QObject(parent) {
    connect(&ui::Theme::instance(), &ui::Theme::changed, this, &ReclaimRankLegendModel::itemsChanged);
}

// Built anew on each call: the tint is stored as a plain colour, so a kept list would go stale
// with the theme.
QList<ReclaimRankLegendItem> ReclaimRankLegendModel::entries() {
    QList<ReclaimRankLegendItem> list;
    for (core::ReclaimRank r : core::allReclaimRanks) {
        const QString label = core::reclaimRankLabel(r);
        const QString explanation = core::reclaimRankExplanation(r);
        list.append({label, core::reclaimRankSymbol(r), reclaimRankColor(r), explanation,
                     label + QStringLiteral(". ") + explanation});
    }
    return list;
}

QVariantList ReclaimRankLegendModel::items() const {
    QVariantList list;
    for (const ReclaimRankLegendItem& item : entries())
        list.append(QVariant::fromValue(item));
    return list;
}

} // namespace kestrova::storage
