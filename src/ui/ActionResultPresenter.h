#pragma once

#include "ui/ActionOutcome.h"

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// Places the chip of an outcome that its owner holds, and clears the owner's outcome when the chip's time
// is up. The presenter, not the chip, owns the expiry wait, and the wait names the outcome it belongs to:
// a chip that was replaced or left the screen can never clear a newer outcome or reach a dead view.
//
// The chip's state (appeared, progress) is the end state of its entry; with `entryAnimated` the view
// animates towards it from the hidden state (scale 0.94, opacity 0, progress 0), otherwise it jumps there.
class ActionResultPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::ui::ActionOutcome outcome READ outcome WRITE setOutcome NOTIFY outcomeChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(bool chipVisible READ chipVisible NOTIFY chipChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome chip READ chip NOTIFY chipChanged)
    Q_PROPERTY(bool appeared READ appeared NOTIFY chipChanged)
    Q_PROPERTY(double progress READ progress NOTIFY chipChanged)
    Q_PROPERTY(bool entryAnimated READ entryAnimated NOTIFY chipChanged)
    Q_PROPERTY(bool countsUp READ countsUp NOTIFY chipChanged)
    Q_PROPERTY(bool entrySprings READ entrySprings NOTIFY chipChanged)
    Q_PROPERTY(double entrySeconds READ entrySeconds NOTIFY chipChanged)
    // The entry's easing and its length (ms): ease-out, or the tier's spring.
    Q_PROPERTY(QEasingCurve entryEasing READ entryEasing NOTIFY chipChanged)
    Q_PROPERTY(int entryDuration READ entryDuration NOTIFY chipChanged)
    Q_PROPERTY(QEasingCurve countUpEasing READ countUpEasing CONSTANT)
    Q_PROPERTY(int countUpDuration READ countUpDuration CONSTANT)
public:
    explicit ActionResultPresenter(QObject* parent = nullptr);

    ActionOutcome outcome() const { return outcome_; }
    // Equal ids change nothing; a new id gets a fresh chip with its own entry and stay.
    void setOutcome(const ActionOutcome& outcome);
    void clear() { setOutcome(ActionOutcome()); }

    bool still() const { return still_; }
    void setStill(bool still);

    bool chipVisible() const { return chip_.isValid(); }
    ActionOutcome chip() const { return chip_; }
    bool appeared() const { return appeared_; }
    double progress() const { return progress_; }
    bool entryAnimated() const { return entryAnimated_; }
    bool countsUp() const { return entryAnimated_ && chip_.value().isCounting(); }
    bool entrySprings() const { return chip_.isValid() && actionTierSpringsIn(chip_.tier()); }
    double entrySeconds() const { return chip_.isValid() ? actionTierEntrySeconds(chip_.tier()) : 0; }

    QEasingCurve entryEasing() const;
    int entryDuration() const;
    QEasingCurve countUpEasing() const;
    int countUpDuration() const { return int(countUpSeconds * 1000); }

    static constexpr double countUpSeconds = 0.85;

signals:
    void outcomeChanged();
    void stillChanged();
    void chipChanged();

private:
    void expire(const QUuid& id);

    ActionOutcome outcome_;
    ActionOutcome chip_;
    bool still_ = false;
    bool appeared_ = false;
    double progress_ = 0;
    bool entryAnimated_ = false;
};

} // namespace kestrova::ui
