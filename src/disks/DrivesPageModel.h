#pragma once

#include "disks/Drive.h"
#include "disks/DriveMonitor.h"
#include "ui/KeyedListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrova::disks {

// What the Drives section draws from the drive monitor: the three summary tiles, one card value per
// drive (keyed by kernel name, so cards survive a pass), and the footnote. While `active`, it asks the
// monitor for fresh volumes, waits for them, then waits 15 s, and again.
class DrivesPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::disks::DriveMonitor* monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString totalReadText READ totalReadText NOTIFY changed)
    Q_PROPERTY(QString totalWriteText READ totalWriteText NOTIFY changed)
    Q_PROPERTY(QString drivesDetail READ drivesDetail NOTIFY changed)
    Q_PROPERTY(QString transfersValue READ transfersValue NOTIFY changed)
    Q_PROPERTY(QString transfersDetail READ transfersDetail NOTIFY changed)
    Q_PROPERTY(QColor transfersTint READ transfersTint NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString speedNote READ speedNote CONSTANT)
    Q_PROPERTY(QString diskImageNote READ diskImageNote NOTIFY changed)
    Q_PROPERTY(QStringList footnote READ footnote NOTIFY changed)
    Q_PROPERTY(kestrova::ui::KeyedListModel* drives READ drives CONSTANT)
public:
    explicit DrivesPageModel(QObject* parent = nullptr);

    DriveMonitor* monitor() const { return monitor_; }
    void setMonitor(DriveMonitor* monitor);
    bool active() const { return active_; }
    void setActive(bool active);

    QString totalReadText() const;
    QString totalWriteText() const;
    QString drivesDetail() const { return acrossText(monitor_ ? int(monitor_->drives().size()) : 0); }
    QString transfersValue() const;
    QString transfersDetail() const;
    QColor transfersTint() const;
    bool isEmpty() const { return !monitor_ || monitor_->drives().isEmpty(); }
    QString speedNote() const;
    QString diskImageNote() const { return diskImageText(monitor_ ? monitor_->diskImageCount() : 0); }
    // The speed note, then the disk-image sentence when there is one.
    QStringList footnote() const;
    ui::KeyedListModel* drives() { return &drives_; }

    static constexpr int volumeRefreshMilliseconds = 15000;

    // "Across 1 drive", "Across 3 drives".
    static QString acrossText(int driveCount);
    // Empty for no disk image, else the sentence that says they are not shown.
    static QString diskImageText(qint64 count);
    // The used share of a volume, 0…1; a volume reporting more free space than its size is empty.
    static double usedFraction(const DriveVolume& volume);
    // Orange below 60 %, yellow below 85 %, red from there.
    static QColor fillColor(double fraction);
    // One card: title, symbol, chips, stat lines, chart series, transfer row and volume rows.
    static QVariantMap cardOf(const Drive& drive);
    static QVariantMap volumeOf(const DriveVolume& volume);
    static QVariantMap transferOf(const DriveTransfer& transfer, bool isLive);

signals:
    void monitorChanged();
    void activeChanged();
    void changed();

private:
    void rebuild();
    void refreshVolumes();

    QPointer<DriveMonitor> monitor_;
    bool active_ = false;
    bool waitingForVolumes_ = false;
    QTimer pause_;
    ui::KeyedListModel drives_;
};

} // namespace kestrova::disks
