#pragma once

#include "progression/RigProgress.h"

#include <QObject>
#include <algorithm>
#include <limits>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::progression {

// What the level chips show: the level, the rank of the best score, their tooltips and, for the
// sidebar chip, the XP tokens in flight. The chip's timers live in its items; this only decides.
class RigHudModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::progression::RigProgress* rig READ rig WRITE setRig NOTIFY rigChanged)
    // The stillness flag (Reduce Motion or the app's own preference): no pulse and no token while set.
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(int level READ levelNumber NOTIFY profileChanged)
    Q_PROPERTY(double into READ intoXP NOTIFY profileChanged)
    Q_PROPERTY(double span READ spanXP NOTIFY profileChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY profileChanged)
    Q_PROPERTY(bool hasBest READ hasBest NOTIFY profileChanged)
    Q_PROPERTY(int bestTier READ bestTier NOTIFY profileChanged)
    Q_PROPERTY(QVariant bestComposite READ bestComposite NOTIFY profileChanged)
    // "Level 2 · 150 XP to the next — open the Rig" (sidebar) and without the last part (popover).
    Q_PROPERTY(QString chipTooltip READ chipTooltip NOTIFY profileChanged)
    Q_PROPERTY(QString popoverTooltip READ popoverTooltip NOTIFY profileChanged)
    // The awards whose tokens fly, oldest first, at most 8: {id, amount, text}.
    Q_PROPERTY(QVariantList flights READ flights NOTIFY flightsChanged)
public:
    static constexpr int kMaxFlights = 8;
    explicit RigHudModel(QObject* parent = nullptr);

    RigProgress* rig() const { return rig_; }
    void setRig(RigProgress* rig);
    bool still() const { return still_; }
    void setStill(bool still);

    qint64 level() const;
    // For QML, which has no 64-bit integers.
    int levelNumber() const { return static_cast<int>(std::min<qint64>(level(), std::numeric_limits<int>::max())); }
    double intoXP() const { return static_cast<double>(into()); }
    double spanXP() const { return static_cast<double>(span()); }
    qint64 into() const;
    qint64 span() const;
    QString levelText() const { return QStringLiteral("LVL ") + QString::number(level()); }
    bool hasBest() const;
    int bestTier() const;
    QVariant bestComposite() const;
    QString chipTooltip() const;
    QString popoverTooltip() const;
    QVariantList flights() const;

    // A new last award: with motion allowed, a pulse and one more token (the oldest dropped past 8).
    void receive(const std::optional<RigAward>& award);
    // A token landed; an id no longer listed (trimmed) changes nothing.
    Q_INVOKABLE void removeFlight(const QString& id);

signals:
    void rigChanged();
    void stillChanged();
    void profileChanged();
    void flightsChanged();
    // The chip scales up for a moment.
    void pulse();

private:
    QPointer<RigProgress> rig_;
    bool still_ = false;
    QList<RigAward> flights_;
};

} // namespace kestrova::progression
