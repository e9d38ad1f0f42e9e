#pragma once

#include "ui/AnimatableVector.h"

#include <QList>

namespace kestrova::ui {

// A series on its way from the list on screen to a new one: the view drives `progress` from 0 to 1.
class SeriesMorph {
public:
    // Starts from what is shown now, so a change mid-way continues without a jump. Returns false when the
    // list is unchanged.
    bool retarget(const QList<double>& values, bool still) {
        if (values == target_.values) return false;
        from_ = shown();
        target_.values = values;
        progress_ = still ? 1 : 0;
        return true;
    }
    void setProgress(double p) { progress_ = p; }
    double progress() const { return progress_; }
    const QList<double>& target() const { return target_.values; }
    AnimatableVector shown() const {
        return progress_ >= 1 ? target_ : AnimatableVector::interpolate(from_, target_, progress_);
    }

private:
    AnimatableVector from_, target_;
    double progress_ = 1;
};

} // namespace kestrova::ui
