/*
 * Turns one run, its history and the conditions before the next run into a verdict card. A
 * whole-suite run with a composite gets a rank and no chips, while a run without a rank gets
 * chips. The drift sentence can go with either. Everything is worked out anew from the struct's
 * fields at each call, so the methods can be called in any order.
 */
#include "benchmark_views/BenchRunSummary.h"

namespace kestrova::benchmark_views {

namespace {

using Sample = benchmark::VerdictSample<QList<BenchmarkCategory>>;

std::optional<Sample> sampleOf(const BenchmarkRun& run) {
    const auto composite = run.composite();
    if (!composite) return std::nullopt;
    return Sample{run.date, *composite, run.conditions.warnings().isEmpty(), run.coverage()};
}

} // namespace

std::optional<benchmark::Verdict> BenchRunSummary::verdict() const {
    if (!run) return std::nullopt;
    const auto own = sampleOf(*run);
    if (!own) return std::nullopt;
    QList<Sample> others;
    // Only runs without a composite are left out here; unclean ones go along with their flag, and
    // `run` itself is not removed.
    for (const auto& earlier : history)
        if (auto sample = sampleOf(earlier)) others.append(*sample);
    return Sample::verdict(*own, others);
}

std::optional<VerdictCard::Rank> BenchRunSummary::rank() const {
    if (!run || !coversEverything(*run)) return std::nullopt;
    const auto composite = run->composite();
    if (!composite) return std::nullopt;
    const auto judged = verdict();
    return VerdictCard::Rank{tierForComposite(*composite), *composite, judged && judged->isNewBest, run->date};
}

QList<VerdictCard::Chip> BenchRunSummary::chips() const {
    // Rank and chips exclude each other, so a whole-suite run without a composite still gets
    // chips.
    if (!run || rank()) return {};
    QList<VerdictCard::Chip> out;
    if (run->conditions.warnings().isEmpty()) out.append({QStringLiteral("Clean"), Tint::green});
    else out.append({QStringLiteral("Not comparable"), Tint::orange});
    if (run->isUnstable()) out.append({QStringLiteral("Unstable"), Tint::yellow});
    return out;
}

std::optional<QString> BenchRunSummary::drift() const {
    const auto judged = verdict();
    if (!judged) return std::nullopt;
    return Sample::comparisonSentence(benchmark::thisComputerName(), *judged);
}

VerdictCard BenchRunSummary::card() const {
    VerdictCard card;
    card.summary = machineLine(pending);
    card.warnings = pending.warnings().mid(0, 2);
    card.error = error;
    if (run && !coversEverything(*run)) card.scopeLabel = run->scopeLabel();
    card.chips = chips();
    card.rank = rank();
    card.drift = drift();
    return card;
}

} // namespace kestrova::benchmark_views
