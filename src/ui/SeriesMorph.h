#pragma once

#include "ui/AnimatableVector.h"

#include <QList>
#include <QVariantList>
#include <cmath>
#include <limits>

namespace kestrova::ui {

// Views hand series over as JavaScript arrays; anything that is not a number reads as not-a-number.
inline QList<double> doublesFrom(const QVariantList& list) {
    QList<double> out;
    out.reserve(list.size());
    for (const auto& v : list) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        out.append(ok ? d : std::numeric_limits<double>::quiet_NaN());
    }
    return out;
}

inline QVariantList variantsFrom(const QList<double>& list) {
    QVariantList out;
    out.reserve(list.size());
    for (double d : list) out.append(d);
    return out;
}

// A series on its way from the list on screen to a new one: the view drives `progress` from 0 to 1.
// What is drawn follows the progress in steps of at least half a pixel, given how far the farthest
// point travels: the last frames of an ease move the shape by less than that, and drawing them
// again would look the same.
class SeriesMorph {
public:
    static constexpr double kStepPixels = 0.5;

    // Starts from what is shown now, so a change mid-way continues without a jump. Returns false when the
    // list is unchanged.
    bool retarget(const QList<double>& values, bool still) {
        if (values == target_.values) return false;
        from_ = shown();
        target_.values = values;
        progress_ = drawn_ = still ? 1 : 0;
        reach_ = 0;
        const auto delta = target_ - from_;
        for (double d : delta.values)
            if (std::abs(d) > reach_) reach_ = std::abs(d); // a NaN never wins this comparison
        return true;
    }
    // Moves the progress on; `pixelsPerUnit` scales the values to the plot. Returns whether the shape
    // drawn changed.
    bool setProgress(double p, double pixelsPerUnit = std::numeric_limits<double>::infinity()) {
        progress_ = p;
        const double travel = reach_ > 0 ? reach_ * pixelsPerUnit : 0;
        const double next = p >= 1 || (1 - p) * travel < kStepPixels ? 1 : p;
        if (next == drawn_) return false;
        if (next < 1 && std::abs(next - drawn_) * travel < kStepPixels) return false;
        drawn_ = next;
        return true;
    }
    double progress() const { return progress_; }
    const QList<double>& target() const { return target_.values; }
    // The largest change of any one value over the whole morph.
    double reach() const { return reach_; }
    AnimatableVector shown() const {
        return drawn_ >= 1 ? target_ : AnimatableVector::interpolate(from_, target_, drawn_);
    }

private:
    AnimatableVector from_, target_;
    double progress_ = 1, drawn_ = 1, reach_ = 0;
};

} // namespace kestrova::ui
