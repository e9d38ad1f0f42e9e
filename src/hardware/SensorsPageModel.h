#pragma once

#include "hardware/SensorsMonitor.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::hardware {

// What the sensors section shows of the monitor: one map per fan dial and per temperature row (each
// with its `key` for an in-place list), the peak, the empty state and the failure message. The unit is
// the setting "temperatureUnit" ("C" unless set), followed as it changes.
class SensorsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::hardware::SensorsMonitor* monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(QString unit READ unit NOTIFY unitChanged)
    Q_PROPERTY(QVariantList fans READ fans NOTIFY fansChanged)
    Q_PROPERTY(bool showsFans READ showsFans NOTIFY fansChanged)
    Q_PROPERTY(QVariantList temperatures READ temperatures NOTIFY temperaturesChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY temperaturesChanged)
    Q_PROPERTY(bool hasPeak READ hasPeak NOTIFY temperaturesChanged)
    Q_PROPERTY(QString peakText READ peakText NOTIFY temperaturesChanged)
    Q_PROPERTY(QColor peakTint READ peakTint NOTIFY temperaturesChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(QString emptySymbol READ emptySymbol CONSTANT)
public:
    explicit SensorsPageModel(QObject* parent = nullptr);

    SensorsMonitor* monitor() const { return monitor_; }
    void setMonitor(SensorsMonitor* monitor);
    // The store the unit is read from; the program's own unless set (tests).
    void setDefaults(core::UserDefaults* defaults);

    QString unit() const { return unit_; }
    QVariantList fans() const { return fans_; }
    bool showsFans() const { return !fans_.isEmpty(); }
    QVariantList temperatures() const { return temperatures_; }
    bool showsEmptyState() const { return temperatures_.isEmpty(); }
    bool hasPeak() const { return !peakText_.isEmpty(); }
    QString peakText() const { return peakText_; }
    QColor peakTint() const { return peakTint_; }
    QString lastError() const { return lastError_; }
    bool hasError() const { return !lastError_.isEmpty(); }
    static QString emptyHeadline() { return QStringLiteral("No readings"); }
    static QString emptyMessage() {
        return QStringLiteral("This computer's sensors reported no temperatures, or Linux did not allow the read.");
    }
    static QString emptySymbol() { return QStringLiteral("thermometer.medium.slash"); }

signals:
    void monitorChanged();
    void unitChanged();
    void fansChanged();
    void temperaturesChanged();
    void lastErrorChanged();

private:
    core::UserDefaults& store() const;
    void readUnit();
    void rebuildFans();
    void rebuildTemperatures();
    void rebuildError();

    QPointer<SensorsMonitor> monitor_;
    QPointer<core::UserDefaults> defaults_;
    QMetaObject::Connection defaultsConnection_;
    QString unit_ = QStringLiteral("C");
    QVariantList fans_, temperatures_;
    QString peakText_;
    QColor peakTint_;
    QString lastError_;
};

} // namespace kestrova::hardware
