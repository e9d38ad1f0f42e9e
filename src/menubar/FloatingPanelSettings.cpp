/*
 * Turns the floating panel's stored settings into values it can use, and maps its pages to and
 * from raw strings, titles and symbols. Stored and ready-made opacities pass through one clamp, so
 * both stay within 0.35 to 1. Each reader has a fallback for a key that holds nothing usable.
 */
#include "menubar/FloatingPanelSettings.h"

#include "core/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::menubar {

QString floatingPageRaw(FloatingPage page) {
    return page == FloatingPage::benchmark ? QStringLiteral("benchmark") : QStringLiteral("monitor");
}

QString floatingPageTitle(FloatingPage page) {
    return page == FloatingPage::benchmark ? QStringLiteral("Benchmark") : QStringLiteral("Monitor");
}

QString floatingPageSymbol(FloatingPage page) {
    return page == FloatingPage::benchmark ? QStringLiteral("speedometer") : QStringLiteral("square.grid.2x2");
}

std::optional<FloatingPage> floatingPageFromRaw(const QString& raw) {
    for (FloatingPage page : floatingPages) {
        if (floatingPageRaw(page) == raw) return page;
    }
    return std::nullopt;
}

// The finite check comes first because NaN would pass through std::clamp unchanged. Infinity gives
// 0.88 too, not the limit 1.0.
double clampFloatingGroundOpacity(double value) {
    if (!std::isfinite(value)) return 0.88;
    return std::clamp(value, 0.35, 1.0);
}

double readFloatingGroundOpacity(const core::UserDefaults& defaults) {
    // Only a stored number counts: text and flags read as the default.
    const auto stored = defaults.doubleValue(QStringLiteral("floatingGroundOpacity"));
    // A missing number becomes NaN, so the default comes from the clamp's non-finite branch.
    return clampFloatingGroundOpacity(stored.value_or(std::numeric_limits<double>::quiet_NaN()));
}

QString floatingOpacityPercentText(double fraction) {
    if (!std::isfinite(fraction)) return QStringLiteral("88%");
    if (fraction <= 0.35) return QStringLiteral("35%");
    // 0.876 becomes 87.6 and shows 88%; 1.4 is cut to 1 first and shows 100%.
    return QString::number(std::lround(std::min(1.0, fraction) * 100.0)) + QLatin1Char('%');
}

bool isBenchmarkPageStored(const core::UserDefaults& defaults) {
    return defaults.stringValue(QStringLiteral("floatingPage")) == QStringLiteral("benchmark");
}

bool readFloatingAlwaysOnTop(const core::UserDefaults& defaults) {
    return defaults.boolValue(QStringLiteral("floatingAlwaysOnTop")).value_or(true);
}

} // namespace kestrova::menubar
