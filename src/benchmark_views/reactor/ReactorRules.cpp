/*
 * Derives the gauge's level, peak mark and texts from the inputs, keeping no state of its own. An
 * active fuse is tested before score and run, so it overrides them both in the tube and in the
 * texts. Time, fill and hold are passed in, so equal arguments give equal results.
 */
#include "benchmark_views/reactor/ReactorRules.h"

#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {
namespace {

using Kind = BenchFusePhase::Kind;

constexpr double kFullScore = 2000; // a full tube

// Clamped into 0...1; what is not a number counts as 0.
double unit01(double v) {
    // NaN needs its own test because std::clamp would pass it through. Infinity becomes 1 here,
    // which is why progressShare() filters it to 0 first.
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}
double finiteOr0(double v) {
    return std::isfinite(v) ? v : 0;
}

QString percent(double share) {
    return QString::asprintf("%.0f", share * 100);
}

} // namespace

namespace reactor {

double progressShare(double progress) {
    return unit01(finiteOr0(progress));
}

double chargeLevel(const ReactorInputs& in, double fill, bool chargedHold, const QDateTime& t,
                   bool reduceMotion) {
    const BenchFusePhase& phase = in.fusePhase;
    switch (phase.kind) {
    case Kind::igniting:
        return 1;
    case Kind::burning:
        // Three seconds into a 10-second fuse gives 3000 / 1000 / 10 = 0.3. A start later than `t`
        // gives a negative share, clamped to 0.
        if (!reduceMotion && in.fuseStartedAt && phase.total > 0)
            return unit01(double(in.fuseStartedAt->msecsTo(t)) / 1000 / phase.total);
        // Guards the division below.
        if (phase.total <= 0) return 1;
        // Whole-second steps, divided as floating point (4 s of 10 is 0.4).
        return double(phase.total - phase.left) / phase.total;
    case Kind::idle:
        break;
    }
    // A known score outranks both run and hold: 1500 points give 0.75, 3000 a full tube.
    if (in.score) return unit01(*in.score / kFullScore);
    if (!in.isRunning) return fill;
    if (chargedHold) return 1;
    return progressShare(in.progress);
}

std::optional<double> peakFill(const ReactorInputs& in) {
    if (!in.atRest() || !in.peakScore) return std::nullopt;
    return unit01(*in.peakScore / kFullScore);
}

QString readoutText(const ReactorInputs& in, double shownScore) {
    if (in.fusePhase.kind == Kind::burning) return QString::number(in.fusePhase.left);
    if (in.fusePhase.kind == Kind::igniting) return QStringLiteral("FULL");
    if (!in.score) {
        if (!in.isRunning) return QStringLiteral("—");
        // Written as a negation so that NaN also takes this branch. Above the threshold, 0.42
        // reads "42%" and 1.5 reads "100%".
        if (!(in.progress > 0.01)) return QStringLiteral("FULL");
        return percent(std::min(finiteOr0(in.progress), 1.0)) + u'%';
    }
    return QString::asprintf("%.0f", shownScore);
}

QString caption(const ReactorInputs& in) {
    if (in.fusePhase.kind == Kind::burning) return QStringLiteral("CHARGING");
    if (in.fusePhase.kind == Kind::igniting) return QStringLiteral("IGNITION");
    if (in.isRunning) return in.progress > 0.01 ? QStringLiteral("BOOST") : QStringLiteral("IGNITION");
    return in.unit.toUpper();
}

QString accessibilityValueText(const ReactorInputs& in) {
    if (in.fusePhase.kind == Kind::burning)
        return QStringLiteral("Charging, ") + QString::number(in.fusePhase.left) +
               QStringLiteral(" seconds left");
    if (in.fusePhase.kind == Kind::igniting) return QStringLiteral("Full, igniting");
    if (in.isRunning)
        return QStringLiteral("Charging, ") + percent(progressShare(in.progress)) +
               QStringLiteral(" percent");
    if (!in.score) return QStringLiteral("No score yet");
    // Speaks the final score, not the number still counting on screen.
    return QString::asprintf("%.0f points", *in.score);
}

} // namespace reactor

} // namespace kestrova::benchmark_views
