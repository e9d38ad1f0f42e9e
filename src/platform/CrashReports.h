#pragma once

#include <QDateTime>
#include <QStringList>
#include <memory>

namespace kestrova::platform {

// The system's crash reports (core dumps) of this program.
class CrashReports {
public:
    virtual ~CrashReports() = default;
    // Absolute paths of reports changed at or after `since`, newest modification first; empty when the
    // system keeps none or the folder cannot be listed.
    virtual QStringList list(const QDateTime& since) const = 0;

    static std::shared_ptr<CrashReports> makeDefault();
};

} // namespace kestrova::platform
