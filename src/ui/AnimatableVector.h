#pragma once

#include <QList>

namespace kestrova::ui {

// A list of doubles with the arithmetic of an interpolation: sums and differences run over the longer
// operand with the shorter one's missing elements as 0, so a series that grows morphs without a jump.
struct AnimatableVector {
    QList<double> values;

    static AnimatableVector zero() { return {}; }

    AnimatableVector& operator+=(const AnimatableVector& other);
    AnimatableVector& operator-=(const AnimatableVector& other);
    AnimatableVector& scale(double factor);
    double magnitudeSquared() const;

    friend AnimatableVector operator+(AnimatableVector a, const AnimatableVector& b) { return a += b; }
    friend AnimatableVector operator-(AnimatableVector a, const AnimatableVector& b) { return a -= b; }
    friend AnimatableVector operator*(AnimatableVector a, double factor) { return a.scale(factor); }
    bool operator==(const AnimatableVector&) const = default;

    // from + (to − from) × progress.
    static AnimatableVector interpolate(const AnimatableVector& from, const AnimatableVector& to, double progress);
};

} // namespace kestrova::ui
