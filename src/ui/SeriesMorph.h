#pragma once

#include "ui/AnimatableVector.h"

#include <QList>
#include <QVariantList>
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
