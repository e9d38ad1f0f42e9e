#pragma once

#include "benchmark_views/BenchFuse.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kestrova::benchmark_views {

// What the owner hands the reactor on each update.
struct ReactorInputs {
    std::optional<double> score;
    double progress = 0;
    bool isRunning = false;
    std::optional<double> peakScore;
    QString stageLabel; // empty for none
    QString unit = QStringLiteral("SCORE");
    BenchFusePhase fusePhase;
    std::optional<QDateTime> fuseStartedAt;

    bool fuseActive() const { return fusePhase.kind != BenchFusePhase::Kind::idle; }
    bool atRest() const { return !isRunning && fusePhase.kind == BenchFusePhase::Kind::idle; }
};

// The gauge's pure rules.
namespace reactor {
// The suite's progress clamped into 0...1, a progress that is not finite counting as 0.
double progressShare(double progress);
// The tube's level 0...1 at `t`; `fill` and `chargedHold` are the drive's state.
double chargeLevel(const ReactorInputs& in, double fill, bool chargedHold, const QDateTime& t,
                   bool reduceMotion);
std::optional<double> peakFill(const ReactorInputs& in);
QString readoutText(const ReactorInputs& in, double shownScore);
QString caption(const ReactorInputs& in);
QString accessibilityValueText(const ReactorInputs& in);
} // namespace reactor

} // namespace kestrova::benchmark_views
