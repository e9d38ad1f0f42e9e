#pragma once

#include "ui/ActionOutcome.h"
#include "ui/ScanProgress.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// Builds the kit's value types from QML (galleries, tests and views that own an outcome themselves).
class KitValues : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // An unknown tier name gives a tick, which shows nothing. An empty detail means none.
    Q_INVOKABLE kestrova::ui::ActionOutcome countingOutcome(const QString& tier, const QString& label, double target,
                                                           const QString& unit, int decimals,
                                                           const QString& detail = {}) const;
    Q_INVOKABLE kestrova::ui::ActionOutcome bytesOutcome(const QString& tier, const QString& label, double bytes,
                                                        const QString& detail = {}) const;
    Q_INVOKABLE kestrova::ui::ActionOutcome labelOutcome(const QString& tier, const QString& label,
                                                        const QString& text, const QString& detail = {}) const;
    Q_INVOKABLE kestrova::ui::ActionOutcome noOutcome() const { return {}; }

    Q_INVOKABLE kestrova::ui::ScanProgress scanDeterminate(int done, int total) const {
        return ScanProgress::determinate(done, total);
    }
    Q_INVOKABLE kestrova::ui::ScanProgress scanIndeterminate() const { return ScanProgress::indeterminate(); }
};

} // namespace kestrova::ui
