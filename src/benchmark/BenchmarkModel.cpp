/*
 * Holds the fixed facts of each benchmark, turns measured values into scores and display text, and
 * converts runs to and from their stored JSON. Scores build upward: a result is scored against its
 * kind's reference, results are averaged per category, and categories are averaged into the
 * composite. A missing or unusable reading drops out of these averages and does not count as zero.
 * Decoding is strict about structure, where one wrong field rejects the whole text, but it mends
 * certain implausible numbers and reports that through a flag.
 */
#include "benchmark/BenchmarkModel.h"

#include "benchmark/FixedDecimals.h"
#include "core/CPUTopology.h"
#include "core/Iso8601.h"
#include "core/StateFileRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kestrova::benchmark {
namespace {

// Rows are found by the kind's enum value, so their order must be that of BenchmarkKind. The raw
// name is what the history file stores: renaming one makes a file that holds the old name fail to
// decode. The reference is the value that scores 1000.
struct KindRow {
    const char* raw;
    const char* title;
    const char* unit;
    double reference;
    BenchmarkCategory category;
    const char* detail;
};

// clang-format off
constexpr KindRow kindRows[] = {
    {"cpuIntegerSingle", "Integer · 1 thread", "M iter/s", 417, BenchmarkCategory::cpu,
     "One core doing branchy integer work — the thing that decides how fast a single app feels."},
    {"cpuIntegerMulti", "Integer · all cores", "M iter/s", 3520, BenchmarkCategory::cpu,
     "Every core at once. Compare the scaling figure, not the raw number."},
    {"cpuFloatSingle", "Floating point · 1 thread", "GFLOPS", 4.08, BenchmarkCategory::cpu,
     "One core on a matrix multiply, measuring the floating-point pipeline and the caches."},
    {"cpuFloatMulti", "Floating point · all cores", "GFLOPS", 32.1, BenchmarkCategory::cpu,
     "The same multiply across every core."},
    {"crypto", "SHA-256", "MB/s", 19800, BenchmarkCategory::cpu,
     "SHA-256 through the CPU's crypto instructions. Runs at hardware speed, so an unoptimised build cannot skew it."},
    // The reference figure was measured with another codec; it stays so scores keep their scale.
    {"compression", "zstd round trip", "MB/s", 165, BenchmarkCategory::cpu,
     "zstd compress and decompress on text-like data."},
    {"memoryBandwidth", "Bandwidth", "GB/s", 138, BenchmarkCategory::memory,
     "STREAM triad across every core: how fast the machine can stream data it cannot keep in cache."},
    {"memoryLatency", "Latency", "ns", 107, BenchmarkCategory::memory,
     "A dependent random walk larger than cache. Lower is better; this is what makes pointer-heavy code slow."},
    {"diskSequentialWrite", "Sequential write", "MB/s", 2840, BenchmarkCategory::disk,
     "Large sequential write, flushed all the way to the device."},
    {"diskSequentialRead", "Sequential read", "MB/s", 5380, BenchmarkCategory::disk,
     "Large sequential read with the buffer cache bypassed, so this is the drive and not RAM."},
    {"diskRandomRead", "4 KiB random read", "IOPS", 39300, BenchmarkCategory::disk,
     "4 KiB reads at random offsets — what launching apps and opening projects actually costs."},
    {"gpuCompute", "Compute (FP32)", "GFLOPS", 1590, BenchmarkCategory::gpu,
     "A fused-multiply-add kernel saturating the GPU's FP32 arithmetic."},
};
// clang-format on

const KindRow& row(BenchmarkKind kind) { return kindRows[static_cast<int>(kind)]; }

// Like the three arrays below, this is indexed by enum value, so a new enumerator needs its entry
// at the same position.
constexpr const char* categoryRaw[] = {"cpu", "memory", "disk", "gpu"};
constexpr const char* categoryTitle[] = {"Processor", "Memory", "Storage", "Graphics"};
constexpr const char* scopeRaw[] = {"everything", "processor", "memory", "storage", "graphics"};
constexpr const char* scopeLabel[] = {"Full suite", "Processor", "Memory", "Storage", "Graphics"};

// The finite check also rules out NaN; zero and negatives must go because geometricMean takes
// logarithms.
bool usable(double v) { return std::isfinite(v) && v > 0; }

QList<double> present(std::initializer_list<std::optional<double>> values) {
    QList<double> out;
    for (const auto& v : values)
        if (v) out.append(*v);
    return out;
}

} // namespace

QString rawValue(BenchmarkKind kind) { return QString::fromUtf8(row(kind).raw); }

std::optional<BenchmarkKind> benchmarkKindFromRaw(QStringView raw) {
    for (BenchmarkKind kind : allBenchmarkKinds)
        if (raw == QLatin1String(row(kind).raw)) return kind;
    return std::nullopt;
}

QString title(BenchmarkKind kind) { return QString::fromUtf8(row(kind).title); }
QString detail(BenchmarkKind kind) { return QString::fromUtf8(row(kind).detail); }
QString unit(BenchmarkKind kind) { return QString::fromUtf8(row(kind).unit); }
double reference(BenchmarkKind kind) { return row(kind).reference; }
BenchmarkCategory category(BenchmarkKind kind) { return row(kind).category; }

// A GFLOPS value of 32.1 gets two decimals and one of 1590 none; 39300 IOPS becomes 39.3K and
// 2,500,000 becomes 2.5M. Fewer than 1,000 IOPS fall through to the last line and show no
// decimals, as MB/s and M iter/s do.
QString formatValue(BenchmarkKind kind, double value) {
    const QString u = unit(kind);
    if (u == QLatin1String("GFLOPS")) {
        if (value < 100) return fixedDecimals(value, 2) + u' ' + u;
        return fixedDecimals(value, 0) + u' ' + u;
    }
    if (u == QLatin1String("GB/s") || u == QLatin1String("ns")) return fixedDecimals(value, 1) + u' ' + u;
    if (u == QLatin1String("IOPS")) {
        if (value >= 1'000'000) return fixedDecimals(value / 1'000'000, 1) + QStringLiteral("M ") + u;
        if (value >= 1'000) return fixedDecimals(value / 1'000, 1) + QStringLiteral("K ") + u;
    }
    return fixedDecimals(value, 0) + u' ' + u;
}

QString rawValue(BenchmarkCategory category) { return QString::fromLatin1(categoryRaw[static_cast<int>(category)]); }

std::optional<BenchmarkCategory> benchmarkCategoryFromRaw(QStringView raw) {
    for (BenchmarkCategory c : allBenchmarkCategories)
        if (raw == QLatin1String(categoryRaw[static_cast<int>(c)])) return c;
    return std::nullopt;
}

QString title(BenchmarkCategory category) { return QString::fromLatin1(categoryTitle[static_cast<int>(category)]); }

// The parameter hides the function of the same name, hence the benchmark:: in the call. Kinds come
// out in the order of allBenchmarkKinds.
QList<BenchmarkKind> kinds(BenchmarkCategory category) {
    QList<BenchmarkKind> out;
    for (BenchmarkKind kind : allBenchmarkKinds)
        if (benchmark::category(kind) == category) out.append(kind);
    return out;
}

QString rawValue(BenchmarkScope scope) { return QString::fromLatin1(scopeRaw[static_cast<int>(scope)]); }

std::optional<BenchmarkScope> benchmarkScopeFromRaw(QStringView raw) {
    for (BenchmarkScope s : allBenchmarkScopes)
        if (raw == QLatin1String(scopeRaw[static_cast<int>(s)])) return s;
    return std::nullopt;
}

QString label(BenchmarkScope scope) { return QString::fromLatin1(scopeLabel[static_cast<int>(scope)]); }

QList<BenchmarkKind> kinds(BenchmarkScope scope) {
    switch (scope) {
    case BenchmarkScope::everything: return QList<BenchmarkKind>(allBenchmarkKinds.begin(), allBenchmarkKinds.end());
    case BenchmarkScope::processor: return kinds(BenchmarkCategory::cpu);
    case BenchmarkScope::memory: return kinds(BenchmarkCategory::memory);
    case BenchmarkScope::storage: return kinds(BenchmarkCategory::disk);
    case BenchmarkScope::graphics: return kinds(BenchmarkCategory::gpu);
    }
    // Reached only by a value outside the enum, since each scope has returned above.
    return {};
}

int testCount(BenchmarkScope scope) { return static_cast<int>(kinds(scope).size()); }

// Repetitions averaging under 2 ms are too short to count: five in 0.005 s average 1 ms and are
// invalid, five in 0.02 s average 4 ms and stand. Without a value or a repetition nothing is
// called invalid, which also avoids dividing by zero.
bool BenchmarkResult::isInvalidReading() const {
    return value && repetitions > 0 && seconds / static_cast<double>(repetitions) < 0.002;
}

std::optional<double> BenchmarkResult::score() const {
    if (!value || isInvalidReading() || !usable(*value)) return std::nullopt;
    // Latency is better when lower, so the division is turned round: 53.5 ns against the reference
    // 107 scores 2000. For the other kinds higher is better, and 69 GB/s against 138 scores 500.
    if (kind == BenchmarkKind::memoryLatency) return reference(kind) / *value * 1000;
    return *value / reference(kind) * 1000;
}

QString BenchmarkResult::displayValue() const {
    if (!value) return QStringLiteral("—");
    if (isInvalidReading()) return QStringLiteral("Invalid");
    return formatValue(kind, *value);
}

// Adds logarithms, since a long product could overflow: 500 and 2000 average to 1000. Unusable
// values are left out of both the sum and the count; when none remain there is no mean.
std::optional<double> geometricMean(const QList<double>& values) {
    double sum = 0;
    int count = 0;
    for (double v : values) {
        if (!usable(v)) continue;
        sum += std::log(v);
        ++count;
    }
    if (count == 0) return std::nullopt;
    return std::exp(sum / count);
}

// The first match wins if a kind occurs twice, whereas categoryScore counts both.
std::optional<BenchmarkResult> BenchmarkRun::resultForKind(BenchmarkKind kind) const {
    for (const auto& r : results)
        if (r.kind == kind) return r;
    return std::nullopt;
}

std::optional<double> BenchmarkRun::categoryScore(BenchmarkCategory c) const {
    QList<double> scores;
    for (const auto& r : results)
        if (category(r.kind) == c)
            if (auto s = r.score()) scores.append(*s);
    return geometricMean(scores);
}

// A category is covered once one of its tests has a score, so one whose tests were all skipped or
// invalid is left out.
QList<BenchmarkCategory> BenchmarkRun::coverage() const {
    QList<BenchmarkCategory> out;
    for (BenchmarkCategory c : allBenchmarkCategories)
        if (categoryScore(c)) out.append(c);
    return out;
}

// A mean of category means, so a category weighs the same whether it has six tests or one.
// Processor 1000 and graphics 4000 give 2000; a run with graphics alone has that score as its
// composite.
std::optional<double> BenchmarkRun::composite() const {
    QList<double> scores;
    for (BenchmarkCategory c : allBenchmarkCategories)
        if (auto s = categoryScore(c)) scores.append(*s);
    return geometricMean(scores);
}

// With one of the two scores missing, the other stands alone.
std::optional<double> BenchmarkRun::pairScore(BenchmarkKind first, BenchmarkKind second) const {
    auto scoreOf = [this](BenchmarkKind k) -> std::optional<double> {
        auto r = resultForKind(k);
        return r ? r->score() : std::nullopt;
    };
    return geometricMean(present({scoreOf(first), scoreOf(second)}));
}

std::optional<double> BenchmarkRun::singleCoreScore() const {
    return pairScore(BenchmarkKind::cpuIntegerSingle, BenchmarkKind::cpuFloatSingle);
}

std::optional<double> BenchmarkRun::multiCoreScore() const {
    return pairScore(BenchmarkKind::cpuIntegerMulti, BenchmarkKind::cpuFloatMulti);
}

// Divides measured values, not scores, whose differing references would distort the ratio. With
// the reference values, 3520 / 417 is 8.44 and 32.1 / 4.08 is 7.87, giving about 8.15.
std::optional<double> BenchmarkRun::scaling() const {
    QList<double> ratios;
    const std::pair<BenchmarkKind, BenchmarkKind> pairs[] = {
        {BenchmarkKind::cpuIntegerMulti, BenchmarkKind::cpuIntegerSingle},
        {BenchmarkKind::cpuFloatMulti, BenchmarkKind::cpuFloatSingle}};
    for (const auto& [multiKind, singleKind] : pairs) {
        const auto multi = resultForKind(multiKind);
        const auto single = resultForKind(singleKind);
        if (!multi || !single || !multi->value || !single->value) continue;
        // The negated comparison refuses NaN along with zero and negative divisors.
        if (multi->isInvalidReading() || single->isInvalidReading() || !(*single->value > 0)) continue;
        ratios.append(*multi->value / *single->value);
    }
    return geometricMean(ratios);
}

// Core count and layout come from the stored run, the clusters from the topology passed in. The
// first cluster whose name lacks "efficiency" supplies the lower figure: with clusters of 6
// performance and 8 efficiency cores and 14 logical cores, the note says nearer 6× than 14×.
QString BenchmarkRun::scalingNote(const core::CPUTopology& topology) const {
    const QString cores = QString::number(conditions.logicalCores);
    if (topology.clusters.size() < 2)
        return cores + QStringLiteral(" cores, all the same — scaling near ") + cores + QStringLiteral("× is the ceiling.");
    qsizetype performance = 0;
    for (const auto& cluster : topology.clusters) {
        if (!cluster.name.contains(QLatin1String("efficiency"), Qt::CaseInsensitive)) {
            performance = cluster.coreIndices.size();
            break;
        }
    }
    return conditions.coreLayout +
           QStringLiteral(". Efficiency cores contribute a fraction of a performance core, so the practical ceiling is "
                          "nearer ") +
           QString::number(performance) + QStringLiteral("× than ") + cores + QStringLiteral("×.");
}

QString BenchmarkRun::scalingNote() const {
    return scalingNote(core::CPUTopology::current());
}

QString BenchmarkRun::scopeLabel() const {
    const auto covered = coverage();
    if (covered.isEmpty()) return QStringLiteral("Nothing measured");
    // This label means every category gave a score, not that every test did; a skipped test does
    // not change it while its category has another score.
    if (covered.size() == static_cast<qsizetype>(allBenchmarkCategories.size())) return QStringLiteral("Full suite");
    QStringList titles;
    for (BenchmarkCategory c : covered) titles.append(title(c));
    return titles.join(QStringLiteral(" · "));
}

// A spread of exactly 0.08 still counts as stable, and tests without a value are ignored.
bool BenchmarkRun::isUnstable() const {
    return std::any_of(results.begin(), results.end(), [](const BenchmarkResult& r) { return r.value && r.spread > 0.08; });
}

QList<BenchmarkKind> BenchmarkRun::invalidKinds() const {
    QList<BenchmarkKind> out;
    for (const auto& r : results)
        if (r.isInvalidReading()) out.append(r.kind);
    return out;
}

int BenchmarkRun::skippedCount() const {
    return static_cast<int>(std::count_if(results.begin(), results.end(), [](const BenchmarkResult& r) { return !r.value; }));
}

void sortRunsOldestFirst(QList<BenchmarkRun>& runs) {
    std::stable_sort(runs.begin(), runs.end(), [](const BenchmarkRun& a, const BenchmarkRun& b) { return a.date < b.date; });
}

// Keeps the runs without warnings, oldest first, whose coverage equals the widest one found,
// because composites over different categories do not measure the same thing.
QList<BenchmarkRun> comparableBenchmarkRuns(const QList<BenchmarkRun>& history) {
    QList<BenchmarkRun> clean;
    for (const auto& run : history)
        if (run.conditions.warnings().isEmpty()) clean.append(run);
    sortRunsOldestFirst(clean);
    QList<BenchmarkCategory> widest;
    for (const auto& run : clean) {
        auto covered = run.coverage();
        // On equal size the later run wins: if one run covers processor and memory and a later one
        // processor and storage, only runs of processor and storage are returned.
        if (covered.size() >= widest.size()) widest = std::move(covered);
    }
    // Either no run was free of warnings or none of those had a score.
    if (widest.isEmpty()) return {};
    QList<BenchmarkRun> out;
    // Coverages come in category order, so equal lists are equal sets.
    for (const auto& run : clean)
        if (run.coverage() == widest) out.append(run);
    return out;
}

// --- Stored form ---

namespace {
using nlohmann::json;

std::string utf8(const QString& s) { return s.toStdString(); }

// Thrown by the helpers below and caught in decodeBenchmarkRuns, which turns it into an absent
// result.
struct DecodeError {};

// The returned reference points into the document, so it must not outlive it.
const json& need(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) throw DecodeError{};
    return *it;
}
QString needString(const json& object, const char* key) {
    const json& v = need(object, key);
    if (!v.is_string()) throw DecodeError{};
    return QString::fromStdString(v.get<std::string>());
}
bool needBool(const json& object, const char* key) {
    const json& v = need(object, key);
    if (!v.is_boolean()) throw DecodeError{};
    return v.get<bool>();
}
// Takes any JSON number, so 417 and 417.0 read alike.
double needNumber(const json& object, const char* key) {
    const json& v = need(object, key);
    if (!v.is_number()) throw DecodeError{};
    return v.get<double>();
}
// The parser stores a number without a minus sign as unsigned, and is_number_integer is true for
// both forms, so the signed case has to exclude unsigned. 9223372036854775807 passes, one more
// throws, and so does 4.0, which counts as floating point.
qint64 needInteger(const json& object, const char* key) {
    const json& v = need(object, key);
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<qint64>();
    if (v.is_number_unsigned() && v.get<quint64>() <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return static_cast<qint64>(v.get<quint64>());
    throw DecodeError{};
}
// Covers the full unsigned 64-bit range, which a checksum may need; a negative number throws.
quint64 needUnsigned(const json& object, const char* key) {
    const json& v = need(object, key);
    if (v.is_number_unsigned()) return v.get<quint64>();
    if (v.is_number_integer() && v.get<qint64>() >= 0) return static_cast<quint64>(v.get<qint64>());
    throw DecodeError{};
}

json encodeConditions(const RunConditions& c) {
    json o{{"chip", utf8(c.chip)},
           {"coreLayout", utf8(c.coreLayout)},
           {"logicalCores", c.logicalCores},
           {"physicalMemoryBytes", c.physicalMemoryBytes},
           {"systemVersion", utf8(c.systemVersion)},
           {"onBattery", c.onBattery},
           {"lowPowerMode", c.lowPowerMode},
           {"thermalState", utf8(c.thermalState)},
           {"preRunCPUPercent", c.preRunCPUPercent},
           {"optimisedBuild", c.optimisedBuild}};
    // An absent name is stored by leaving the key out. A null would not do, as decodeConditions
    // requires a string when the key is there.
    if (c.gpuName) o["gpuName"] = utf8(*c.gpuName);
    return o;
}

// No real machine scores a million times the reference machine, nor a millionth of it; a stored value
// that would is damage, and showing it would print a number hundreds of digits long.
constexpr double maxPlausibleScore = 1e6;
constexpr double minPlausibleScore = 1e-6;

// A missing field or a wrong type throws; the processor load is the one value corrected here.
RunConditions decodeConditions(const json& o, bool& bounded) {
    if (!o.is_object()) throw DecodeError{};
    RunConditions c;
    c.chip = needString(o, "chip");
    c.coreLayout = needString(o, "coreLayout");
    c.logicalCores = needInteger(o, "logicalCores");
    c.physicalMemoryBytes = needUnsigned(o, "physicalMemoryBytes");
    c.systemVersion = needString(o, "systemVersion");
    if (o.contains("gpuName")) c.gpuName = needString(o, "gpuName");
    c.onBattery = needBool(o, "onBattery");
    c.lowPowerMode = needBool(o, "lowPowerMode");
    c.thermalState = needString(o, "thermalState");
    c.preRunCPUPercent = needNumber(o, "preRunCPUPercent");
    // Every core busy is the most a load can be.
    const double busiest = 100.0 * std::max<double>(1, std::min<double>(c.logicalCores, 65536));
    // With 8 cores the most is 800: 950 becomes 800, −5 becomes 0, and a load that is not finite
    // becomes 800. A core count below 1 is taken as 1 for this limit, giving 100, and one above
    // 65536 as 65536.
    if (!std::isfinite(c.preRunCPUPercent) || c.preRunCPUPercent < 0 || c.preRunCPUPercent > busiest) {
        c.preRunCPUPercent = std::isfinite(c.preRunCPUPercent) && c.preRunCPUPercent < 0 ? 0 : busiest;
        // Set but not cleared here, so one flag gathers the corrections of all runs.
        bounded = true;
    }
    c.optimisedBuild = needBool(o, "optimisedBuild");
    return c;
}

json encodeResult(const BenchmarkResult& r) {
    json o{{"kind", utf8(rawValue(r.kind))},
           {"repetitions", r.repetitions},
           {"spread", r.spread},
           {"seconds", r.seconds},
           {"checksum", r.checksum}};
    if (r.value) o["value"] = *r.value;
    if (r.skipReason) o["skipReason"] = utf8(*r.skipReason);
    return o;
}

BenchmarkResult decodeResult(const json& o, bool& bounded) {
    if (!o.is_object()) throw DecodeError{};
    BenchmarkResult r;
    const auto kind = benchmarkKindFromRaw(needString(o, "kind"));
    // An unknown kind rejects the whole history, not just this result.
    if (!kind) throw DecodeError{};
    r.kind = *kind;
    if (o.contains("value")) r.value = needNumber(o, "value");
    if (o.contains("skipReason")) r.skipReason = needString(o, "skipReason");
    r.repetitions = needInteger(o, "repetitions");
    r.spread = needNumber(o, "spread");
    r.seconds = needNumber(o, "seconds");
    r.checksum = needUnsigned(o, "checksum");
    // A reading no machine could give is dropped (the test shows as not run), and a spread beyond any
    // measurement's is taken as none.
    if (r.value) {
        // A reading that was too short has no score, so its value would escape the limits; one
        // second and one repetition in the copy rule that out. The reference scores 1000, so a
        // SHA-256 value is kept up to 19,800,000 MB/s. A value of zero or less has no score either
        // and is kept as it is.
        BenchmarkResult probe = r;
        probe.seconds = 1;
        probe.repetitions = 1;
        const auto s = probe.score();
        if (!std::isfinite(*r.value) || (s && (*s > maxPlausibleScore || *s < minPlausibleScore))) {
            r.value.reset();
            bounded = true;
        }
    }
    if (!std::isfinite(r.spread) || r.spread < 0 || r.spread > 100) {
        r.spread = 0;
        bounded = true;
    }
    return r;
}

} // namespace

std::string encodeBenchmarkRuns(const QList<BenchmarkRun>& runs) {
    json array = json::array();
    for (const auto& run : runs) {
        json results = json::array();
        for (const auto& r : run.results) results.push_back(encodeResult(r));
        array.push_back(json{{"id", utf8(run.id.toString(QUuid::WithoutBraces).toUpper())},
                             {"date", utf8(core::formatIso8601(run.date))},
                             {"conditions", encodeConditions(run.conditions)},
                             {"results", std::move(results)}});
    }
    // Indented by two spaces. The library's default object sorts its keys, so equal runs give
    // equal text.
    return array.dump(2);
}

// All or nothing: one bad id, date or required field anywhere returns no runs at all. The flag
// behind bounded is written only on success, so a caller must set it beforehand. Text that does
// not parse becomes a null value, which the array check refuses.
std::optional<QList<BenchmarkRun>> decodeBenchmarkRuns(const std::string& text, bool* bounded) {
    bool changed = false;
    const json array = core::parseStateJson(QByteArray::fromStdString(text)).value_or(json());
    if (!array.is_array()) return std::nullopt;
    QList<BenchmarkRun> runs;
    try {
        for (const json& o : array) {
            if (!o.is_object()) return std::nullopt;
            BenchmarkRun run;
            run.id = QUuid::fromString(needString(o, "id"));
            // QUuid::fromString reports malformed text as a null id, not as an error.
            if (run.id.isNull()) return std::nullopt;
            const auto date = core::parseIso8601(needString(o, "date"));
            if (!date) return std::nullopt;
            run.date = *date;
            run.conditions = decodeConditions(need(o, "conditions"), changed);
            const json& results = need(o, "results");
            if (!results.is_array()) return std::nullopt;
            for (const json& r : results) run.results.append(decodeResult(r, changed));
            runs.append(std::move(run));
        }
    } catch (const DecodeError&) {
        return std::nullopt;
    }
    if (bounded) *bounded = changed;
    return runs;
}

} // namespace kestrova::benchmark
