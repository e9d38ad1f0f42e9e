#pragma once

#include "platform/MountPoints.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrova::platform::linux_ {

// Field 5 of root/proc/self/mountinfo, with the kernel's octal escapes (\040 for a blank) undone.
class ProcMountPoints final : public MountPoints {
public:
    explicit ProcMountPoints(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    QStringList mountPoints() const override;

    static QStringList parse(const QByteArray& mountinfo);

    // A mount point with its per-mount options and its filesystem's options together ("rw", "noatime").
    struct Entry {
        QString point;
        QStringList options;
    };
    static QList<Entry> parseEntries(const QByteArray& mountinfo);

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
