/*
 * Checks the arithmetic and wording built on finished benchmark results, and the JSON they are
 * stored in. Nothing is measured: small helpers make results and runs by hand, and the tests ask
 * those for scores, labels, scaling and comparable history. A score is relative to the kind's
 * reference value, which earns 1000; category scores build on result scores and the composite on
 * category scores. The decoding tests separate files that are refused whole from files that are
 * kept with impossible values bounded.
 */
#include "benchmark/BenchmarkModel.h"
#include "core/CPUTopology.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kestrova::benchmark;
using K = BenchmarkKind;
using C = BenchmarkCategory;

namespace {

// The defaults make a valid, steady result: 1.0 s over 3 passes is about 333 ms each, far above
// the 2 ms limit. Tests shorten `seconds` or raise `spread` to leave that state.
BenchmarkResult scored(K kind, double value, qint64 reps = 3, double seconds = 1.0, double spread = 0.01) {
    return BenchmarkResult{kind, value, std::nullopt, reps, spread, seconds, 7};
}
// Having no value is what marks a skip; with zero passes the two-millisecond rule can't apply
// either.
BenchmarkResult skipped(K kind) { return BenchmarkResult{kind, std::nullopt, QStringLiteral("no"), 0, 0, 0, 0}; }

// Conditions that comparableBenchmarkRuns accepts. A test that wants a run left out spoils one
// field of a copy.
RunConditions clean() {
    RunConditions c;
    c.chip = QStringLiteral("Test CPU");
    c.coreLayout = QStringLiteral("8 cores");
    c.logicalCores = 8;
    c.physicalMemoryBytes = 1ull << 34;
    c.systemVersion = QStringLiteral("6.1.0");
    c.thermalState = QStringLiteral("Nominal");
    c.optimisedBuild = true;
    return c;
}

// Runs differ in day and not in hour, so history tests can order them by age and name them by day
// of the month. UTC keeps that day the same in any time zone.
BenchmarkRun run(QList<BenchmarkResult> results, int day = 1, RunConditions conditions = clean()) {
    return BenchmarkRun{QUuid::createUuid(), QDateTime(QDate(2026, 12, day), QTime(10, 0), Qt::UTC), conditions,
                        std::move(results)};
}

} // namespace

TEST(BenchmarkKind, RawValuesTitlesAndCategoriesFollowRunOrder) {
    // Stored files depend on this round trip: a kind whose raw value didn't map back would make
    // its runs undecodable.
    for (K kind : allBenchmarkKinds) EXPECT_EQ(benchmarkKindFromRaw(rawValue(kind)), kind);
    // Matching is exact, letter case included.
    EXPECT_EQ(benchmarkKindFromRaw(u"cpuintegersingle"), std::nullopt);
    // The title is for display and may change; the raw value is the stored key and is a different
    // text here.
    EXPECT_EQ(title(K::compression), QStringLiteral("zstd round trip"));
    EXPECT_EQ(rawValue(K::compression), QStringLiteral("compression"));
    EXPECT_EQ(kinds(C::disk), (QList<K>{K::diskSequentialWrite, K::diskSequentialRead, K::diskRandomRead}));
    EXPECT_EQ(benchmarkScopeFromRaw(u"nonsense"), std::nullopt);
    // The four narrower scopes add up to the whole: 6 + 2 + 3 + 1 = 12.
    const std::pair<BenchmarkScope, int> counts[] = {{BenchmarkScope::everything, 12}, {BenchmarkScope::processor, 6},
                                                     {BenchmarkScope::memory, 2}, {BenchmarkScope::storage, 3},
                                                     {BenchmarkScope::graphics, 1}};
    for (auto [scope, count] : counts) EXPECT_EQ(testCount(scope), count) << rawValue(scope).toStdString();
}

TEST(BenchmarkResult, ScoresDisplaysAndTheTwoMillisecondRule) {
    // Score and display are checked apart because they part ways: zero, negative and infinite
    // values earn no score yet are still printed, while passes that were too short print
    // "Invalid".
    struct Case {
        BenchmarkResult result;
        std::optional<double> score;
        const char* display;
    };
    // Integer scores rise with the value: 834 against the reference 417 gives 2000. Latency is
    // inverted, as less is better: 107 / 53.5 gives 2000 and 107 / 214 gives 500. The time for one
    // pass is seconds / repetitions, so 0.006 / 3 is just long enough.
    const Case cases[] = {
        {scored(K::cpuIntegerSingle, 417), 1000, "417 M iter/s"},
        {scored(K::cpuIntegerSingle, 834), 2000, "834 M iter/s"},
        {scored(K::memoryLatency, 53.5), 2000, "53.5 ns"},
        {scored(K::memoryLatency, 214), 500, "214.0 ns"},
        {scored(K::cpuIntegerSingle, 417, 3, 0.005), std::nullopt, "Invalid"},  // 1.7 ms a pass
        {scored(K::cpuIntegerSingle, 417, 3, 0.006), 1000, "417 M iter/s"},     // exactly 2 ms
        {scored(K::cpuIntegerSingle, 417, 0, 0), 1000, "417 M iter/s"},         // no passes: never invalid
        {scored(K::cpuIntegerSingle, 0), std::nullopt, "0 M iter/s"},
        {scored(K::cpuIntegerSingle, -5), std::nullopt, "-5 M iter/s"},
        {scored(K::crypto, std::numeric_limits<double>::infinity()), std::nullopt, "inf MB/s"},
        {skipped(K::gpuCompute), std::nullopt, "—"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        const auto s = c.result.score();
        // Stops here on a mismatch, so that *c.score below is not read when empty.
        ASSERT_EQ(s.has_value(), c.score.has_value());
        if (s) {
            EXPECT_NEAR(*s, *c.score, 1e-9);
        }
        EXPECT_EQ(c.result.displayValue(), QString::fromUtf8(c.display));
    }
}

TEST(BenchmarkKind, FormatsValuesInTheirUnit) {
    // The number of decimals and the K or M suffix are chosen from the value before it is rounded.
    // So 99.996 keeps two decimals and prints as 100.00 while 100 prints none, and 999999.9 stays
    // in thousands as 1000.0K while 1e6 becomes 1.0M.
    const std::tuple<K, double, const char*> cases[] = {
        {K::cpuFloatSingle, 99.996, "100.00 GFLOPS"}, {K::cpuFloatSingle, 100, "100 GFLOPS"},
        {K::cpuFloatSingle, 4.08, "4.08 GFLOPS"},     {K::gpuCompute, 1590, "1590 GFLOPS"},
        {K::diskRandomRead, 999.6, "1000 IOPS"},      {K::diskRandomRead, 1000, "1.0K IOPS"},
        {K::diskRandomRead, 999999.9, "1000.0K IOPS"}, {K::diskRandomRead, 1e6, "1.0M IOPS"},
        {K::diskRandomRead, 39300, "39.3K IOPS"},     {K::memoryLatency, 107, "107.0 ns"},
        {K::memoryBandwidth, 12.25, "12.2 GB/s"}, // a tie rounds as printf does,     {K::diskSequentialRead, 5380.4, "5380 MB/s"},
    };
    for (const auto& [kind, value, text] : cases) EXPECT_EQ(formatValue(kind, value), QString::fromUtf8(text)) << text;
}

TEST(GeometricMean, DropsUnusableValues) {
    EXPECT_EQ(geometricMean({}), std::nullopt);
    // With nothing usable the mean is absent, not zero, so callers must check before reading it.
    EXPECT_EQ(geometricMean({0, -1, std::nan(""), std::numeric_limits<double>::infinity()}), std::nullopt);
    // The 0 and -3 are left out of the count as well as the product: the square root of 4 × 16 is
    // 8.
    EXPECT_NEAR(*geometricMean({4, 0, 16, -3}), 8, 1e-12);
}

TEST(BenchmarkRun, CompositeWeighsCategoriesEqually) {
    // Six processor scores of 4000 and one graphics score of 1000.
    QList<BenchmarkResult> results;
    // More is better for these kinds, so four times the reference scores 4000.
    for (K kind : kinds(C::cpu)) results.append(scored(kind, reference(kind) * 4));
    results.append(scored(K::gpuCompute, 1590));
    const auto r = run(results);
    EXPECT_NEAR(*r.categoryScore(C::cpu), 4000, 1e-6);
    // The square root of 4000 × 1000. Taking all seven results together would give about 3281,
    // letting the category with the most tests dominate.
    EXPECT_NEAR(*r.composite(), 2000, 1e-6);
    EXPECT_EQ(r.coverage(), (QList<C>{C::cpu, C::gpu}));
    EXPECT_EQ(r.scopeLabel(), QStringLiteral("Processor · Graphics"));

    // A category that wasn't run doesn't pull the composite down; the one present stands alone.
    const auto gpuOnly = run({scored(K::gpuCompute, 1590)});
    EXPECT_NEAR(*gpuOnly.composite(), 1000, 1e-9);
    EXPECT_EQ(gpuOnly.scopeLabel(), QStringLiteral("Graphics"));
    // The processor figures are absent when there are no processor results, so a display can tell
    // "not measured" from zero.
    EXPECT_EQ(gpuOnly.singleCoreScore(), std::nullopt);
    EXPECT_EQ(gpuOnly.multiCoreScore(), std::nullopt);
    EXPECT_EQ(gpuOnly.scaling(), std::nullopt);
}

TEST(BenchmarkRun, LabelsCountsAndStability) {
    // An empty run must be handled without dividing by a count of zero or taking a first element.
    const auto empty = run({});
    EXPECT_EQ(empty.scopeLabel(), QStringLiteral("Nothing measured"));
    EXPECT_EQ(empty.composite(), std::nullopt);

    const auto allSkipped = run({skipped(K::crypto), skipped(K::gpuCompute)});
    // Coverage comes from scores, so a skipped kind stays in the results without covering its
    // category.
    EXPECT_TRUE(allSkipped.coverage().isEmpty());
    EXPECT_EQ(allSkipped.skippedCount(), 2);
    EXPECT_EQ(allSkipped.scopeLabel(), QStringLiteral("Nothing measured"));

    QList<BenchmarkResult> onePerCategory;
    for (K kind : allBenchmarkKinds) {
        // One scored kind in each category is enough: "Full suite" speaks of categories covered,
        // not of every test having run.
        const bool first = kinds(category(kind)).first() == kind;
        onePerCategory.append(first ? scored(kind, reference(kind)) : skipped(kind));
    }
    EXPECT_EQ(run(onePerCategory).scopeLabel(), QStringLiteral("Full suite"));

    // An invalid reading: no score, listed as invalid, not skipped, and its spread still counts.
    const auto invalid = run({scored(K::crypto, 100, 3, 0.005, 0.2), skipped(K::compression)});
    EXPECT_EQ(invalid.invalidKinds(), QList<K>{K::crypto});
    // Only the compression result counts: invalid and skipped are separate, and a result isn't
    // counted under both.
    EXPECT_EQ(invalid.skippedCount(), 1);
    EXPECT_TRUE(invalid.isUnstable());
    // A spread of 0.08 is still steady and 0.2 above is not, so the limit lies between them.
    EXPECT_FALSE(run({scored(K::crypto, 100, 3, 1, 0.08)}).isUnstable());
}

TEST(BenchmarkRun, PairsAndScaling) {
    const auto singleOnly = run({scored(K::cpuIntegerSingle, 834), skipped(K::cpuFloatSingle)});
    // The skipped floating-point half is left out, so the integer score, 834 / 417 × 1000, stands
    // alone.
    EXPECT_NEAR(*singleOnly.singleCoreScore(), 2000, 1e-9);

    const auto both = run({scored(K::cpuIntegerSingle, 100), scored(K::cpuIntegerMulti, 800),
                           scored(K::cpuFloatSingle, 2), scored(K::cpuFloatMulti, 4)});
    // The integer pair scales 800 / 100 = 8 and the floating-point pair 4 / 2 = 2; their geometric
    // mean is 4.
    EXPECT_NEAR(*both.scaling(), 4.0, 1e-12);

    const auto zeroSingle = run({scored(K::cpuIntegerSingle, 0), scored(K::cpuIntegerMulti, 800),
                                 scored(K::cpuFloatSingle, 2), scored(K::cpuFloatMulti, 4)});
    // A zero single-thread value can't be divided by, so that pair is dropped and the other's
    // ratio of 2 is the answer.
    EXPECT_NEAR(*zeroSingle.scaling(), 2.0, 1e-12);
}

TEST(BenchmarkRun, ScalingNoteFollowsTheClusters) {
    using kestrova::core::CPUTopology;
    auto r = run({});
    CPUTopology single;
    single.clusters = {CPUTopology::Cluster{0, QStringLiteral("Cores"), {0, 1, 2, 3, 4, 5, 6, 7}}};
    // Clusters decide the wording: with one there are no slower cores to allow for, and the
    // ceiling is the full core count.
    EXPECT_EQ(r.scalingNote(single), QStringLiteral("8 cores, all the same — scaling near 8× is the ceiling."));

    CPUTopology hybrid;
    hybrid.clusters = {CPUTopology::Cluster{0, QStringLiteral("Efficiency"), {0, 1, 2, 3}},
                       CPUTopology::Cluster{1, QStringLiteral("Performance"), {4, 5}}};
    // The sentence opens with this text from the run, so the run has to describe the same machine
    // as the topology passed in.
    r.conditions.coreLayout = QStringLiteral("2 Performance + 4 Efficiency");
    r.conditions.logicalCores = 6;
    // 2× is the number of performance cores and 6× the total over both clusters. The Efficiency
    // cluster comes first in the list, so position can't be what marks the fast one.
    EXPECT_EQ(r.scalingNote(hybrid),
              QStringLiteral("2 Performance + 4 Efficiency. Efficiency cores contribute a fraction of a performance core, "
                             "so the practical ceiling is nearer 2× than 6×."));
}

TEST(ComparableBenchmarkRuns, KeepsCleanRunsOfTheWidestCoverage) {
    QList<BenchmarkResult> full;
    // One scored kind for each category, the widest coverage possible.
    for (C c : allBenchmarkCategories) full.append(scored(kinds(c).first(), reference(kinds(c).first())));
    const auto cpu = QList<BenchmarkResult>{scored(K::crypto, 19800)};
    const auto gpu = QList<BenchmarkResult>{scored(K::gpuCompute, 1590)};
    auto dirty = clean();
    dirty.onBattery = true;

    struct Case {
        const char* name;
        QList<BenchmarkRun> history;
        QList<int> expectedDays;
    };
    // Runs with warnings are removed before the widest coverage is sought; otherwise the full run
    // of day 2 would win in "warnings drop out" and leave nothing to show. Among the rest the
    // largest set of categories wins, then the newest, and only runs with exactly that set are
    // kept. Histories here are newest first and the answer is oldest first: 9, 4 comes back as 4,
    // 9.
    const Case cases[] = {
        {"wider older wins", {run(cpu, 5), run(full, 2)}, {2}},
        {"equal size: newest set wins", {run(gpu, 6), run(cpu, 3)}, {6}},
        {"same set kept, oldest first", {run(cpu, 9), run(cpu, 4), run(gpu, 1)}, {4, 9}},
        {"warnings drop out", {run(full, 2, dirty), run(cpu, 3)}, {3}},
        {"all with warnings", {run(full, 2, dirty), run(cpu, 3, dirty)}, {}},
        {"nothing scored", {run({skipped(K::crypto)}, 2)}, {}},
    };
    for (const auto& c : cases) {
        QList<int> days;
        for (const auto& r : comparableBenchmarkRuns(c.history)) days.append(r.date.date().day());
        EXPECT_EQ(days, c.expectedDays) << c.name;
    }
}

TEST(BenchmarkRunJson, RoundTripsExactly) {
    auto r = run({scored(K::cpuIntegerSingle, 417.25), skipped(K::gpuCompute)});
    // The largest 64-bit value can't pass through a double, which holds whole numbers exactly only
    // up to 2^53, nor through a signed integer.
    r.results[0].checksum = std::numeric_limits<quint64>::max();
    r.conditions.gpuName = QStringLiteral("llvmpipe");
    r.conditions.physicalMemoryBytes = std::numeric_limits<quint64>::max();
    // The second run has no results, so an empty list has to survive storage too.
    const auto back = decodeBenchmarkRuns(encodeBenchmarkRuns({r, run({}, 2)}));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ(back->at(0), r);
    // Compared by itself as well, so this check doesn't rest on what operator== covers.
    EXPECT_EQ(back->at(0).results[0].checksum, 0xFFFFFFFFFFFFFFFFull);
}

TEST(BenchmarkRunJson, OptionalKeysMayBeMissingRequiredOnesMayNot) {
    const std::string conditions = R"({"chip":"c","coreLayout":"8 cores","logicalCores":8,"physicalMemoryBytes":1,
        "systemVersion":"6.1.0","onBattery":false,"lowPowerMode":false,"thermalState":"Nominal",
        "preRunCPUPercent":1.5,"optimisedBuild":true})";
    // Makes a file of one run with one result. `extra` lands straight after the checksum, so it
    // must start with its own comma.
    auto file = [&](const std::string& c, const std::string& kind, const std::string& extra = {}) {
        return R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":"2026-12-01T10:00:00Z","conditions":)" + c +
               R"(,"results":[{"kind":")" + kind + R"(","repetitions":0,"spread":0,"seconds":0,"checksum":0)" + extra +
               "}]}]";
    };
    const auto ok = decodeBenchmarkRuns(file(conditions, "gpuCompute"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->at(0).conditions.gpuName, std::nullopt);
    EXPECT_EQ(ok->at(0).results[0].value, std::nullopt);

    std::string noThermal = conditions;
    // 25 is the length of the key, its value and the trailing comma. Taking the comma too keeps
    // the JSON well formed, so the refusal is for the missing key.
    noThermal.replace(noThermal.find(R"("thermalState":"Nominal",)"), 25, "");
    EXPECT_EQ(decodeBenchmarkRuns(file(noThermal, "gpuCompute")), std::nullopt);
    // One unknown kind refuses the whole file; the result is not quietly dropped.
    EXPECT_EQ(decodeBenchmarkRuns(file(conditions, "lzfse")), std::nullopt);
    // An optional key may be absent, but when present it must have the right type.
    EXPECT_EQ(decodeBenchmarkRuns(file(conditions, "crypto", R"(,"value":"fast")")), std::nullopt);
    std::string negative = file(conditions, "crypto");
    // 12 characters cover the key and its 0. The checksum is unsigned, so -1 must be refused, not
    // wrapped to a huge number.
    negative.replace(negative.find(R"("checksum":0)"), 12, R"("checksum":-1)");
    EXPECT_EQ(decodeBenchmarkRuns(negative), std::nullopt);
    EXPECT_EQ(decodeBenchmarkRuns("not json"), std::nullopt);
}

// A well-formed file with values no machine gives: the run stays, the impossible reading goes (so no
// score runs to hundreds of digits), and the caller learns that something was bounded.
TEST(BenchmarkRunJson, ValuesNoRunCanHaveAreBounded) {
    // `load` is pasted in as text so that each case can spell its number as a file would. `result`
    // supplies the kind, value and spread that the fixed part leaves out.
    auto file = [](const std::string& result, const std::string& load = "1.5") {
        return R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":"2026-12-01T10:00:00Z","conditions":)"
               R"({"chip":"c","coreLayout":"8 cores","logicalCores":8,"physicalMemoryBytes":1,"systemVersion":"6",)"
               R"("onBattery":false,"lowPowerMode":false,"thermalState":"Nominal","preRunCPUPercent":)" +
               load + R"(,"optimisedBuild":true},"results":[{"repetitions":5,"seconds":1,"checksum":0,)" + result +
               "}]}]";
    };
    // `load` and `spread` are what decoding must give, not what the file says. Eight logical cores
    // allow a load of 800 percent: 1e300 is cut to 800, -4 is raised to 0, and 800 itself passes
    // unflagged. An impossible spread becomes 0 and the reading stays. A latency of 1e-300 has to
    // go because its score is inverted: 107 / 1e-300 × 1000 is about 1e305.
    const struct {
        const char* what;
        std::string json;
        bool bounded;
        bool valueKept;
        double load;
        double spread;
    } cases[] = {
        {"a real reading", file(R"("kind":"crypto","value":25000,"spread":0.02)"), false, true, 1.5, 0.02},
        {"a huge reading", file(R"("kind":"crypto","value":1e308,"spread":0.02)"), true, false, 1.5, 0.02},
        {"a tiny latency", file(R"("kind":"memoryLatency","value":1e-300,"spread":0)"), true, false, 1.5, 0},
        {"a vanishing reading", file(R"("kind":"crypto","value":1e-300,"spread":0)"), true, false, 1.5, 0},
        {"a huge spread", file(R"("kind":"crypto","value":25000,"spread":1e300)"), true, true, 1.5, 0},
        {"a huge load", file(R"("kind":"crypto","value":25000,"spread":0)", "1e300"), true, true, 800, 0},
        {"a negative load", file(R"("kind":"crypto","value":25000,"spread":0)", "-4"), true, true, 0, 0},
        {"all cores busy", file(R"("kind":"crypto","value":25000,"spread":0)", "800"), false, true, 800, 0},
    };
    for (const auto& c : cases) {
        bool bounded = false;
        const auto runs = decodeBenchmarkRuns(c.json, &bounded);
        // Bounding is not refusal: even the worst case here must still decode to its one run.
        ASSERT_TRUE(runs) << c.what;
        ASSERT_EQ(runs->size(), 1) << c.what;
        const BenchmarkRun& r = runs->at(0);
        EXPECT_EQ(bounded, c.bounded) << c.what;
        EXPECT_EQ(r.results[0].value.has_value(), c.valueKept) << c.what;
        EXPECT_EQ(r.conditions.preRunCPUPercent, c.load) << c.what;
        EXPECT_EQ(r.results[0].spread, c.spread) << c.what;
        // Cases that lost their only reading have no composite. Where there is one, the ceiling is
        // a thousand times the reference score.
        if (const auto composite = r.composite()) {
            EXPECT_LE(*composite, 1e6) << c.what;
        }
    }
}
