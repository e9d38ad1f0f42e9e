/*
 * Relays a rig's state to the level chips and keeps the list of award tokens in flight. Values are
 * read from the rig on demand, with fallbacks when none is set; only the flights and the stillness
 * flag are stored here. Changes of the last award enter through receive(), and removeFlight()
 * takes a token out.
 */
#include "progression/RigHudModel.h"

#include "progression/RigPresentation.h"

namespace kestrova::progression {

RigHudModel::RigHudModel(QObject* parent) : QObject(parent) {}

void RigHudModel::setRig(RigProgress* rig) {
    if (rig_ == rig) return;
    // Cuts the old rig off first, so its later awards no longer reach this model.
    if (rig_) disconnect(rig_, nullptr, this, nullptr);
    rig_ = rig;
    if (rig_) {
        connect(rig_, &RigProgress::profileChanged, this, &RigHudModel::profileChanged);
        // The award present when the chip is first shown is not replayed: only later changes fly.
        connect(rig_, &RigProgress::lastAwardChanged, this, [this] {
            if (rig_) receive(rig_->lastAward());
        });
    }
    // Both signals are needed, since the level, the best score and the tooltips all derive from
    // the rig.
    emit rigChanged();
    emit profileChanged();
}

void RigHudModel::setStill(bool still) {
    if (still_ == still) return;
    still_ = still;
    emit stillChanged();
}

qint64 RigHudModel::level() const { return rig_ ? rig_->level() : 1; }
qint64 RigHudModel::into() const { return rig_ ? rig_->levelInto() : 0; }
// Without a rig the chip shows the start of the scale: level 1, 0 XP in, and the span at 0 XP.
qint64 RigHudModel::span() const { return rig_ ? rig_->levelSpan() : RigLevel::progress(0).span; }
bool RigHudModel::hasBest() const { return rig_ && rig_->profile().stats.bestComposite.has_value(); }
int RigHudModel::bestTier() const { return rig_ ? rig_->bestTier() : -1; }

QVariant RigHudModel::bestComposite() const {
    // An invalid variant reaches QML as undefined, which keeps "no score" distinct from a score of
    // 0.
    if (!hasBest()) return {};
    return *rig_->profile().stats.bestComposite;
}

QString RigHudModel::chipTooltip() const { return popoverTooltip() + QStringLiteral(" — open the Rig"); }
QString RigHudModel::popoverTooltip() const { return levelTooltip(rig_ ? rig_->xp() : 0); }

QVariantList RigHudModel::flights() const {
    QVariantList out;
    for (const RigAward& a : flights_)
        out.append(QVariantMap{{QStringLiteral("id"), a.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("amount"), a.amount},
                               {QStringLiteral("text"), QStringLiteral("+%1 XP").arg(a.amount)}});
    return out;
}

void RigHudModel::receive(const std::optional<RigAward>& award) {
    // Awards arriving while still are dropped, not queued, so none fly once motion returns.
    if (!award || still_) return;
    emit pulse();
    flights_.append(*award);
    while (flights_.size() > kMaxFlights) flights_.removeFirst();
    emit flightsChanged();
}

void RigHudModel::removeFlight(const QString& id) {
    const QUuid uuid = QUuid::fromString(id);
    // Signals only if something was removed; an unparsable id becomes a null UUID.
    if (flights_.removeIf([&uuid](const RigAward& a) { return a.id == uuid; }) > 0) emit flightsChanged();
}

} // namespace kestrova::progression
