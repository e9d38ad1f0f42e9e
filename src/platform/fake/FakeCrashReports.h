#pragma once

#include "platform/CrashReports.h"

namespace kestrova::platform::fake {

// Gives a fixed list of reports, whatever the date asked for.
class FakeCrashReports final : public CrashReports {
public:
    explicit FakeCrashReports(QStringList reports = {}) : reports_(std::move(reports)) {}
    QStringList list(const QDateTime&) const override { return reports_; }

private:
    QStringList reports_;
};

} // namespace kestrova::platform::fake
