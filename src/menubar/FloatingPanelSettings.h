#pragma once

#include <QString>
#include <optional>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::menubar {

// The floating panel's pages; the stored form is the raw string.
enum class FloatingPage { monitor, benchmark };

inline constexpr FloatingPage floatingPages[] = {FloatingPage::monitor, FloatingPage::benchmark};

QString floatingPageRaw(FloatingPage page);
QString floatingPageTitle(FloatingPage page);
QString floatingPageSymbol(FloatingPage page);
// No page for any other string.
std::optional<FloatingPage> floatingPageFromRaw(const QString& raw);

// "floatingGroundOpacity": a stored finite number clamped to 0.35 … 1; anything else 0.88.
double readFloatingGroundOpacity(const core::UserDefaults& defaults);
// The same clamp for a value already read (not finite → 0.88).
double clampFloatingGroundOpacity(double value);
// "88%" for a non-finite value, "35%" at or below 0.35, else min(1, x) × 100 rounded half away from zero.
QString floatingOpacityPercentText(double fraction);
// True only when the string "benchmark" is stored under "floatingPage".
bool isBenchmarkPageStored(const core::UserDefaults& defaults);
// "floatingAlwaysOnTop": a stored Boolean as it stands; absent or another type reads true.
bool readFloatingAlwaysOnTop(const core::UserDefaults& defaults);

} // namespace kestrova::menubar
