#pragma once

#include "platform/MountPoints.h"

#include <QString>

namespace kestrova::platform::linux_ {

// Field 5 of root/proc/self/mountinfo, with the kernel's octal escapes (\040 for a blank) undone.
class ProcMountPoints final : public MountPoints {
public:
    explicit ProcMountPoints(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    QStringList mountPoints() const override;

    static QStringList parse(const QByteArray& mountinfo);

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
