/*
 * Turns a scan's counts into the fraction and texts of a meter, falling back to 0, nothing or
 * "Working" when showsMeter() is false, and gives the sweep model setters that emit changed() only
 * for a new value.
 */
#include "ui/ScanProgress.h"

#include <algorithm>

namespace kestrova::ui {

double ScanProgress::fraction() const {
    if (!showsMeter()) return 0;
    const double q = static_cast<double>(done_) / total_;
    return q <= 0 ? 0 : std::min(q, 1.0);
}

std::optional<QString> ScanProgress::countText() const {
    if (!showsMeter()) return std::nullopt;
    return QStringLiteral("%1 of %2").arg(std::min(done_, total_)).arg(total_);
}

QString ScanProgress::accessibilityValue() const {
    if (!showsMeter()) return QStringLiteral("Working");
    return QString::asprintf("%.1f%%, ", fraction() * 100) + *countText();
}

void ScanSweepModel::setTrackWidth(double v) {
    if (v == track_) return;
    track_ = v;
    emit changed();
}

void ScanSweepModel::setStill(bool v) {
    if (v == still_) return;
    still_ = v;
    emit changed();
}

// The floor of 24 wins on tracks under about 63; a track of 100 gets a band of 38.
double ScanSweepModel::bandWidthFor(double trackWidth) { return std::max(24.0, 0.38 * trackWidth); }

} // namespace kestrova::ui
