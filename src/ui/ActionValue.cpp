/*
 * Builds the two kinds of value, counting and label, and turns them into text. A counting value is
 * formatted anew from target and progress on each call.
 */
#include "ui/ActionValue.h"

#include <algorithm>
#include <cmath>

namespace kestrova::ui {

ActionValue ActionValue::makeCounting(double target, QString unit, int decimals) {
    ActionValue v;
    v.counting_ = true;
    v.target_ = target;
    v.unit_ = std::move(unit);
    v.decimals_ = decimals;
    return v;
}

ActionValue ActionValue::makeLabel(QString text) {
    ActionValue v;
    v.label_ = std::move(text);
    return v;
}

// The unit is picked before rounding: 1,500,000 gives 1.5 MB, but 999,999 is still in KB and reads
// "1000 KB".
ActionValue ActionValue::bytes(std::uint64_t count) {
    const auto n = static_cast<double>(count);
    if (count >= 1'000'000'000u) return makeCounting(n / 1e9, QStringLiteral("GB"), 2);
    if (count >= 1'000'000u) return makeCounting(n / 1e6, QStringLiteral("MB"), 1);
    if (count >= 1'000u) return makeCounting(n / 1e3, QStringLiteral("KB"), 0);
    return makeCounting(n, QStringLiteral("bytes"), 0);
}

QString ActionValue::textAt(double progress) const {
    if (!counting_) return label_;
    // A broken animation value shows the result rather than a wrong figure.
    const double p = !std::isfinite(progress) ? 1.0 : progress <= 0 ? 0.0 : std::min(progress, 1.0);
    // printf has no meaning for a negative precision; such a value shows whole numbers.
    const int digits = std::clamp(decimals_, 0, 17);
    // A target of 80 MB with 0 decimals reads "20 MB" at progress 0.25.
    return QString::asprintf("%.*f", digits, p * target_) + QLatin1Char(' ') + unit_;
}

// Values of different kinds are never equal; otherwise only the fields that kind uses are
// compared.
bool operator==(const ActionValue& a, const ActionValue& b) {
    if (a.counting_ != b.counting_) return false;
    if (a.counting_) return a.target_ == b.target_ && a.unit_ == b.unit_ && a.decimals_ == b.decimals_;
    return a.label_ == b.label_;
}

} // namespace kestrova::ui
