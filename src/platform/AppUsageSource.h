#pragma once

#include "platform/InstalledApps.h"

#include <QDateTime>
#include <memory>

namespace kestrova::platform {

// When an application was last used, as far as this desktop records it.
struct AppLastUse {
    enum class Kind {
        date,      // used at `date`
        neverSeen, // the records are there and say it never ran for this user
        unknown,   // nothing records its use here: it must not count as unused
    };
    Kind kind = Kind::unknown;
    QDateTime date; // UTC; valid only for Kind::date

    static AppLastUse at(const QDateTime& when) { return {Kind::date, when.toUTC()}; }
    static AppLastUse never() { return {Kind::neverSeen, {}}; }
    static AppLastUse none() { return {}; }
    bool operator==(const AppLastUse&) const = default;
};

class AppUsageSource {
public:
    virtual ~AppUsageSource() = default;
    // Blocks on file reads; callers run it away from the main thread. Safe from several threads.
    virtual AppLastUse lastUsed(const InstalledApp& app) = 0;

    static std::shared_ptr<AppUsageSource> makeDefault();
};

} // namespace kestrova::platform
