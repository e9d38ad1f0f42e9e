/*
 * Derives a tile's fill, text, colour and accessibility value from its raw fields; only the fill
 * and the colour depend on total.
 */
#include "overview/ResourceCardModel.h"

#include "core/Formatters.h"

#include <algorithm>

namespace kestrova::overview {

double ResourceCardModel::fillFraction() const {
    // The negated test also catches a total that is not a number, which gives 0.
    if (!(total > 0)) return 0;
    return std::min(1.0, value / total);
}

QString ResourceCardModel::shownValueText() const {
    if (valueText) return *valueText;
    if (byteValue) return core::formatBytes(*byteValue);
    return QString::asprintf("%.1f%%", value);
}

QString ResourceCardModel::valueColor() const {
    if (!redline || !(total > 0)) return QStringLiteral("primary");
    // The thresholds are fixed; the redline only switches the rule on.
    const double percent = std::min(1.0, value / total) * 100.0;
    // Both limits are inclusive: 6 of 10 is 60 percent and already yellow.
    if (percent >= 85) return QStringLiteral("red");
    if (percent >= 60) return QStringLiteral("yellow");
    return QStringLiteral("primary");
}

QString ResourceCardModel::accessibilityValue() const {
    return status ? shownValueText() + QStringLiteral(", ") + *status : shownValueText();
}

} // namespace kestrova::overview
