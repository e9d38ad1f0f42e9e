#pragma once

#include "benchmark/VerdictSample.h"
#include "benchmark_views/VerdictCard.h"

#include <QList>
#include <optional>

namespace kestrova::benchmark_views {

// Judges one run for the verdict card: chips for a partial run, the rank of a whole-suite run, and the
// drift against this computer's earlier clean runs of the same coverage.
struct BenchRunSummary {
    std::optional<BenchmarkRun> run;
    RunConditions pending;
    QList<BenchmarkRun> history; // newest first; may hold `run` itself
    std::optional<QString> error;

    std::optional<benchmark::Verdict> verdict() const;
    std::optional<VerdictCard::Rank> rank() const;
    QList<VerdictCard::Chip> chips() const;
    std::optional<QString> drift() const;
    VerdictCard card() const;
};

} // namespace kestrova::benchmark_views
