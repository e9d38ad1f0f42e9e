#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kestrova::core {

struct LaunchItemOriginMeta {
    Q_GADGET
public:
    // Who installed a startup item. Declaration order is the sort order (user first).
    enum class LaunchItemOrigin : int { user = 0, installed = 1, system = 2 };
    Q_ENUM(LaunchItemOrigin)
};
using LaunchItemOrigin = LaunchItemOriginMeta::LaunchItemOrigin;

inline constexpr std::array<LaunchItemOrigin, 3> allLaunchItemOrigins{
    LaunchItemOrigin::user, LaunchItemOrigin::installed, LaunchItemOrigin::system};

// The raw text values "user", "installed", "system".
QString rawValue(LaunchItemOrigin o);
std::optional<LaunchItemOrigin> launchItemOriginFromRaw(const QString& raw);

inline size_t qHash(LaunchItemOrigin o, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(o), seed);
}

} // namespace kestrova::core
