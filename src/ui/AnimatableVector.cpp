/*
 * Element-wise arithmetic for vectors whose lengths may differ. Sums and differences, and through
 * them `interpolate`, rely on `combine` for the padding.
 */
#include "ui/AnimatableVector.h"

#include <algorithm>

namespace kestrova::ui {

namespace {

template <class Op>
void combine(QList<double>& a, const QList<double>& b, Op op) {
    // Only the left operand grows; the right one is read as 0 past its end. {1, 2} minus {1, 1, 1}
    // gives {0, 1, -1}.
    if (a.size() < b.size()) a.resize(b.size(), 0.0);
    for (qsizetype i = 0; i < a.size(); ++i) a[i] = op(a[i], i < b.size() ? b[i] : 0.0);
}

} // namespace

AnimatableVector& AnimatableVector::operator+=(const AnimatableVector& other) {
    combine(values, other.values, [](double x, double y) { return x + y; });
    return *this;
}

AnimatableVector& AnimatableVector::operator-=(const AnimatableVector& other) {
    combine(values, other.values, [](double x, double y) { return x - y; });
    return *this;
}

AnimatableVector& AnimatableVector::scale(double factor) {
    for (double& v : values) v *= factor;
    return *this;
}

double AnimatableVector::magnitudeSquared() const {
    double sum = 0;
    for (double v : values) sum += v * v;
    return sum;
}

AnimatableVector AnimatableVector::interpolate(const AnimatableVector& from, const AnimatableVector& to,
                                               double progress) {
    // From {2} to {4, 6} at 0.5 gives {3, 3}. Progress isn't clamped, and the longer length stays:
    // {2, 5} to {4} ends at {4, 0}.
    return from + (to - from) * progress;
}

} // namespace kestrova::ui
