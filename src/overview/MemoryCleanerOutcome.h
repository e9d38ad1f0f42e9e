#pragma once

#include "overview/MemoryCleaner.h"
#include "ui/ActionOutcome.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUuid>

namespace kestrova::overview {

// The memory cleaner's last result as the kit's outcome, for the chip over the Memory section. One run
// gives one outcome: its id is kept as long as the cleaner reports the same run.
class MemoryCleanerOutcome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::overview::MemoryCleaner* cleaner READ cleaner WRITE setCleaner NOTIFY cleanerChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome outcome READ outcome NOTIFY outcomeChanged)
public:
    explicit MemoryCleanerOutcome(QObject* parent = nullptr) : QObject(parent) {}

    MemoryCleaner* cleaner() const { return cleaner_.data(); }
    void setCleaner(MemoryCleaner* cleaner);
    ui::ActionOutcome outcome() const { return outcome_; }

    static ui::ActionOutcome toActionOutcome(const MemoryFreedOutcome& freed);

signals:
    void cleanerChanged();
    void outcomeChanged();

private:
    void sync();

    QPointer<MemoryCleaner> cleaner_;
    QUuid sourceID_;
    ui::ActionOutcome outcome_;
};

} // namespace kestrova::overview
