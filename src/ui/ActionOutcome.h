#pragma once

#include "ui/ActionTier.h"
#include "ui/ActionValue.h"

#include <QColor>
#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::ui {

// The reported result of one user action. A default-built outcome is "nothing reported" (the nil of a
// service's lastResult), so views can bind to one value type.
class ActionOutcome {
    Q_GADGET
    QML_VALUE_TYPE(actionOutcome)
    Q_PROPERTY(bool valid READ isValid CONSTANT)
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString tierName READ tierName CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(kestrova::ui::ActionValue value READ value CONSTANT)
    Q_PROPERTY(bool hasDetail READ hasDetail CONSTANT)
    Q_PROPERTY(QString detail READ detailText CONSTANT)
    Q_PROPERTY(QColor tint READ tint CONSTANT)
public:
    ActionOutcome() = default;
    // A new outcome with a fresh id.
    static ActionOutcome make(ActionTier tier, QString label, ActionValue value,
                              std::optional<QString> detail = std::nullopt);

    bool isValid() const { return !id_.isNull(); }
    QUuid id() const { return id_; }
    QString idText() const { return id_.toString(QUuid::WithoutBraces); }
    ActionTier tier() const { return tier_; }
    QString tierName() const { return actionTierName(tier_); }
    QString label() const { return label_; }
    ActionValue value() const { return value_; }
    std::optional<QString> detail() const { return detail_; }
    bool hasDetail() const { return detail_.has_value(); }
    QString detailText() const { return detail_.value_or(QString()); }
    QColor tint() const { return actionTierTint(tier_); }

    // Identity only: the same text published again is a new outcome, the same outcome twice is not.
    friend bool operator==(const ActionOutcome& a, const ActionOutcome& b) { return a.id_ == b.id_; }

private:
    QUuid id_;
    ActionTier tier_ = ActionTier::tick;
    QString label_;
    ActionValue value_;
    std::optional<QString> detail_;
};

} // namespace kestrova::ui
