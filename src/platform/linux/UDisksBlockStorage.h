#pragma once

#include "platform/linux/SysfsBlockStorage.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace kestrova::platform::linux_ {

// Relays udisks2's property changes of block devices (a new label is a rename).
class UDisksLabelRelay : public QObject {
    Q_OBJECT
public:
    explicit UDisksLabelRelay(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    std::function<void()> onChange_;
};

// The sysfs reader with labels from udisks2 where it runs on the bus (it knows labels udev did not
// link, and tells of renames); without it, the sysfs reader's own labels and mount-table watch.
class UDisksBlockStorage final : public SysfsBlockStorage {
public:
    UDisksBlockStorage(QDBusConnection bus, QString root = QStringLiteral("/"))
        : SysfsBlockStorage(std::move(root)), bus_(std::move(bus)) {}

    std::unique_ptr<Watch> watchChanges(std::function<void()> onChange) override;

    // udisks2's object path of a block device by its kernel name: bytes other than letters and
    // digits become "_" and two hex digits ("dm-0" is block_devices/dm_2d0).
    static QString objectPath(const QString& kernelName);

protected:
    QHash<QString, QString> labels(const QStringList& kernelNames) override;

private:
    bool serviceRuns();
    QDBusConnection bus_;
};

} // namespace kestrova::platform::linux_
