/*
 * Turns benchmark runs and results into the texts, tints, fractions and chips that the views draw.
 * These are free functions without shared changing state: the small score helpers feed the rows
 * and tiles, and the run-level functions build chips, the trend and the personal-best answer from
 * whole runs. Missing values become a dash, a neutral tint or an empty text, so callers can pass
 * optionals straight through. Scores are read against a reference of 1000, and gauges fill at
 * `fullScale`.
 */
#include "benchmark_views/BenchmarkComponents.h"

#include "benchmark/FixedDecimals.h"
#include "benchmark/VerdictSample.h"
#include "core/Formatters.h"

#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {

using benchmark::fixedDecimals;

QString tintName(Tint tint) {
    switch (tint) {
    case Tint::secondary: return QStringLiteral("secondary");
    case Tint::accent: return QStringLiteral("accent");
    case Tint::orange: return QStringLiteral("orange");
    case Tint::green: return QStringLiteral("green");
    case Tint::red: return QStringLiteral("red");
    case Tint::yellow: return QStringLiteral("yellow");
    case Tint::blue: return QStringLiteral("blue");
    }
    // The switch has no default, so a compiler that checks enum switches can report a new tint
    // left out above. This line only serves a value outside the enum.
    return QStringLiteral("secondary");
}

QString categorySymbol(BenchmarkCategory category) {
    switch (category) {
    case BenchmarkCategory::cpu: return QStringLiteral("cpu");
    case BenchmarkCategory::memory: return QStringLiteral("memorychip");
    case BenchmarkCategory::disk: return QStringLiteral("internaldrive");
    case BenchmarkCategory::gpu: return QStringLiteral("display");
    }
    return {};
}

QString scoreText(std::optional<double> score) {
    if (!score || !std::isfinite(*score)) return QStringLiteral("—");
    return fixedDecimals(*score, 0);
}

Tint scoreTint(std::optional<double> score) {
    if (!score) return Tint::secondary;
    if (*score < 600) return Tint::orange;
    if (*score < 1400) return Tint::accent;
    return Tint::green;
}

double scoreFraction(std::optional<double> score) {
    // The finite test has to come before the clamp: NaN would pass through std::clamp unchanged,
    // and infinity would fill the bar. A score of 1000 gives 0.5, and 2600 gives 1.0.
    if (!score || !std::isfinite(*score)) return 0;
    return std::clamp(*score / fullScale, 0.0, 1.0);
}

QString machineLine(const RunConditions& conditions) {
    return QStringList{conditions.chip, conditions.coreLayout, core::formatMemoryBytes(conditions.physicalMemoryBytes)}
        .join(QStringLiteral(" · "));
}

QString resultTooltip(const BenchmarkResult& result) {
    // Without a value there is nothing to compare or time, so the reason is the whole tooltip and
    // the lines below can rely on a measured result.
    if (!result.value) return result.skipReason.value_or(QStringLiteral("This test did not run."));
    QStringList lines{
        benchmark::title(result.kind) + QStringLiteral(": ") + result.displayValue(),
        QStringLiteral("Reference machine: ") + benchmark::formatValue(result.kind, benchmark::reference(result.kind)) +
            QStringLiteral(" = 1000"),
        QStringLiteral("Best of ") + QString::number(result.repetitions) + QStringLiteral(" timed passes after a discarded warm-up"),
        QStringLiteral("Spread across passes: ") + core::formatShare(result.spread),
        QStringLiteral("Total time in this test: ") + fixedDecimals(result.seconds, 1) + u's',
    };
    if (result.kind == BenchmarkKind::memoryLatency) lines.append(QStringLiteral("Lower is better"));
    return lines.join(u'\n');
}

ResultRowText resultRowText(const BenchmarkResult& result) {
    ResultRowText row;
    row.title = benchmark::title(result.kind);
    row.measured = result.value.has_value();
    row.tooltip = resultTooltip(result);
    // A skipped row returns early and keeps the struct's defaults: no spread, an empty score, the
    // secondary tint and a fraction of 0. Its description is the skip reason, or the usual detail
    // line if none was recorded.
    if (!row.measured) {
        row.value = QStringLiteral("Skipped");
        row.description = result.skipReason.value_or(benchmark::detail(result.kind));
        row.descriptionSecondary = true;
        return row;
    }
    const auto score = result.score();
    row.value = result.displayValue();
    // The spread is a share, not a percentage, so 0.08 means 8 %. Exactly 0.08 still shows
    // nothing.
    if (result.spread > 0.08) row.spread = QStringLiteral("±") + core::formatShare(result.spread);
    row.score = scoreText(score);
    row.tint = scoreTint(score);
    row.fraction = scoreFraction(score);
    row.description = benchmark::detail(result.kind);
    return row;
}

QSet<BenchmarkKind> armKinds(const QSet<BenchmarkCategory>& selection) {
    QSet<BenchmarkKind> out;
    // An empty selection also yields an empty set, which the engine takes as the whole suite, so
    // callers must turn away an empty selection first, as BenchmarkViewModel::arm does.
    if (selection.size() == qsizetype(benchmark::allBenchmarkCategories.size())) return out;
    for (const auto category : selection)
        for (const auto kind : benchmark::kinds(category)) out.insert(kind);
    return out;
}

QString stageTitle(const std::optional<QString>& currentStage) {
    // An empty stage name counts as no stage, so the card has a heading before the first test is
    // named.
    if (!currentStage || currentStage->isEmpty()) return QStringLiteral("IGNITION");
    return *currentStage;
}

QString stageCount(qsizetype finished, qint64 total) {
    // The total is raised to at least 1, so the text reads "0 / 1" rather than "0 / 0" while the
    // total is still zero.
    return QString::number(finished) + QStringLiteral(" / ") + QString::number(std::max<qint64>(total, 1));
}

// The four tiles come in a fixed order whatever was measured. A part without a score keeps its
// tile and shows a dash, so a partial run does not shift the layout. A scaling of 7.5 reads "7.5×
// over one core".
QList<Tile> scoreTiles(const BenchmarkRun& run) {
    const auto scaling = run.scaling();
    return {
        {QStringLiteral("Composite"), scoreText(run.composite()), QStringLiteral("1000 = the reference machine"),
         QStringLiteral("speedometer"), Tint::accent},
        {QStringLiteral("Single Core"), scoreText(run.singleCoreScore()), QStringLiteral("One core, integer and floating point"),
         QStringLiteral("cpu"), Tint::blue},
        {QStringLiteral("Multi Core"), scoreText(run.multiCoreScore()),
         scaling ? fixedDecimals(*scaling, 1) + QStringLiteral("× over one core") : QStringLiteral("Not measured"),
         QStringLiteral("square.grid.3x3.fill"), Tint::orange},
        {QStringLiteral("Graphics"), scoreText(run.categoryScore(BenchmarkCategory::gpu)),
         run.conditions.gpuName.value_or(QStringLiteral("No OpenCL device")), QStringLiteral("display"), Tint::green},
    };
}

bool coversEverything(const BenchmarkRun& run) {
    // This compares counts, not contents, so it relies on coverage() naming a category no more
    // than once.
    return run.coverage().size() == qsizetype(benchmark::allBenchmarkCategories.size());
}

// Comparability comes first and the age last; the chips between them appear only when they apply.
// The caller supplies the age as finished text, so this function does not read the clock.
QList<Chip> resultChips(const BenchmarkRun& run, const QString& age) {
    QList<Chip> chips;
    if (run.conditions.warnings().isEmpty()) chips.append({QStringLiteral("Comparable run"), Tint::green});
    else chips.append({QStringLiteral("Not comparable"), Tint::orange});
    if (!coversEverything(run)) chips.append({run.scopeLabel(), Tint::secondary});
    if (!run.invalidKinds().isEmpty()) chips.append({QStringLiteral("Invalid reading ignored"), Tint::red});
    if (run.isUnstable()) chips.append({QStringLiteral("Unstable timings"), Tint::yellow});
    if (const int skipped = run.skippedCount(); skipped >= 1)
        chips.append({QString::number(skipped) + QStringLiteral(" skipped"), Tint::secondary});
    chips.append({age, Tint::secondary});
    return chips;
}

namespace {

using Sample = benchmark::VerdictSample<QList<BenchmarkCategory>>;

// A run without a composite gives no sample, since there is no number to judge. Runs with warnings
// do give one, and the third field tells the verdict whether the run was clean.
std::optional<Sample> sampleOf(const BenchmarkRun& run) {
    const auto composite = run.composite();
    if (!composite) return std::nullopt;
    return Sample{run.date, *composite, run.conditions.warnings().isEmpty(), run.coverage()};
}

} // namespace

bool isPersonalBest(const BenchmarkRun& latest, const QList<BenchmarkRun>& history) {
    const auto own = sampleOf(latest);
    // A run without a composite can't be a best, even when the history is empty.
    if (!own) return false;
    QList<Sample> others;
    for (const auto& run : history)
        if (auto sample = sampleOf(run)) others.append(*sample);
    return Sample::verdict(*own, others).isNewBest;
}

QList<double> trendSamples(const QList<BenchmarkRun>& runs) {
    QList<double> out;
    for (const auto& run : benchmark::comparableBenchmarkRuns(runs))
        if (const auto composite = run.composite()) out.append(*composite);
    return out;
}

QString trendSentence(const QList<BenchmarkRun>& runs) {
    const auto samples = trendSamples(runs);
    // Two samples are needed: the newest, and at least one earlier run to measure it against. With
    // one sample the search below would cover an empty range and read past its end.
    if (samples.size() < 2) return {};
    const double newest = samples.last();
    // The last sample is left out, so the newest run is compared with the earlier peak and not
    // with itself.
    const double best = *std::max_element(samples.begin(), samples.end() - 1);
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // values, before the division.
    if (!(best > 0)) return {};
    const double delta = (newest - best) / best * 100;
    // The noise band is tested before the sign, so it covers both directions. Against a peak of
    // 1200, a newest run of 1210 is about 0.8 % up and counts as a match, 1250 reads as 4% above
    // and 1150 as 4% below. A difference of exactly 2 % is already reported.
    if (std::abs(delta) < 2) return QStringLiteral("The latest run matches this computer's best, within noise.");
    if (delta < 0)
        return QStringLiteral("The latest run is ") + fixedDecimals(-delta, 0) + QStringLiteral("% below this computer's best clean run.");
    return QStringLiteral("The latest run is this computer's best, ") + fixedDecimals(delta, 0) + QStringLiteral("% above the previous peak.");
}

QString runsChip(qsizetype count) { return QString::number(count) + QStringLiteral(" runs"); }

Chip runLineChip(const BenchmarkRun& run) {
    const auto warnings = run.conditions.warnings();
    if (warnings.isEmpty()) return {QStringLiteral("Clean"), Tint::green};
    // Only the first warning fits on the line. The test above makes sure that there is one.
    return {warnings.first(), Tint::orange};
}

// These paragraphs are fixed text. The score of 1000 is also written out in resultTooltip and
// scoreTiles, so a change of reference has to be made in each place.
QStringList footnoteParagraphs() {
    return {
        QStringLiteral("A score of 1000 is a MacBook Pro with an Apple M1 Pro — 10 cores, 16 GB, internal NVMe — measured with "
                       "these same tests in a release build. It is a reference point, not a standard, and it carries the "
                       "precision of a measurement rather than a specification."),
        QStringLiteral("Each test calibrates its own workload to run for a fraction of a second, then takes the best of three "
                       "timed passes after a discarded warm-up. The best is used rather than the average because a slow pass "
                       "means something else on the computer interrupted it; the spread across passes is shown so an unstable "
                       "run is visible instead of averaged away."),
        QStringLiteral("Storage figures bypass the buffer cache, so they measure the drive rather than RAM — without that a "
                       "random-read test reports around a million operations a second, which is memory answering on the "
                       "drive's behalf. Writes are flushed all the way to the device before the clock stops."),
        QStringLiteral("Results taken on battery, in Low Power Mode, while the computer was throttling or already busy are "
                       "recorded and marked, not discarded — but they should only be compared against other runs in the same "
                       "state."),
    };
}

TierMark tierForComposite(double composite) {
    struct Row {
        double lowest;
        const char* title;
        QColor color;
    };
    // The rows must stay in rising order, because a row's index is also the tier's raw value and
    // the search below stops at the first bound reached. The loop's starting index of 6 is the
    // last row, so adding a tier means raising it too. A composite of 1100 gives Platinum with raw
    // 3, while 1099 gives Gold with raw 2.
    static const Row rows[] = {
        {0, "Bronze", QColor::fromRgbF(0.72f, 0.45f, 0.20f)},    {500, "Silver", QColor::fromRgbF(0.70f, 0.74f, 0.80f)},
        {800, "Gold", QColor::fromRgbF(0.95f, 0.75f, 0.20f)},    {1100, "Platinum", QColor::fromRgbF(0.45f, 0.85f, 0.85f)},
        {1500, "Diamond", QColor::fromRgbF(0.45f, 0.70f, 1.0f)}, {2000, "Champion", QColor::fromRgbF(0.75f, 0.45f, 1.0f)},
        {2800, "Orvel", QColor::fromRgbF(1.0f, 0.42f, 0.35f)},
    };
    // From the top down, so a score on a bound takes the higher tier and NaN falls to bronze.
    for (int i = 6; i >= 1; --i)
        if (rows[i].lowest <= composite) return {i, QString::fromLatin1(rows[i].title), rows[i].color};
    // The bound of the lowest row is never tested, so a negative composite also lands here.
    return {0, QString::fromLatin1(rows[0].title), rows[0].color};
}

} // namespace kestrova::benchmark_views
