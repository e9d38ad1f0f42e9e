#pragma once

#include "platform/CrashReports.h"

#include <QString>

namespace kestrova::platform {

// Core dumps that systemd-coredump keeps in <root>/var/lib/systemd/coredump, named
// core.<comm>.<uid>.<boot id>.<pid>.<µs>[.zst]. Where systemd-coredump is not installed the folder is
// missing and the list is empty.
class CoredumpReports final : public CrashReports {
public:
    CoredumpReports(QString root, QString programName, unsigned uid);
    QStringList list(const QDateTime& since) const override;

private:
    QString folder_;
    QString prefix_;
};

} // namespace kestrova::platform
