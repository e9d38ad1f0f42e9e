#pragma once

#include "benchmark/RunConditions.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>
#include <string>

namespace kestrova::core {
struct CPUTopology;
}

namespace kestrova::benchmark {

// The twelve tests, in run order (the order of every list of kinds).
enum class BenchmarkKind {
    cpuIntegerSingle,
    cpuIntegerMulti,
    cpuFloatSingle,
    cpuFloatMulti,
    crypto,
    compression,
    memoryBandwidth,
    memoryLatency,
    diskSequentialWrite,
    diskSequentialRead,
    diskRandomRead,
    gpuCompute,
};

enum class BenchmarkCategory { cpu, memory, disk, gpu };

enum class BenchmarkScope { everything, processor, memory, storage, graphics };

inline constexpr std::array<BenchmarkKind, 12> allBenchmarkKinds{
    BenchmarkKind::cpuIntegerSingle,    BenchmarkKind::cpuIntegerMulti,    BenchmarkKind::cpuFloatSingle,
    BenchmarkKind::cpuFloatMulti,       BenchmarkKind::crypto,             BenchmarkKind::compression,
    BenchmarkKind::memoryBandwidth,     BenchmarkKind::memoryLatency,      BenchmarkKind::diskSequentialWrite,
    BenchmarkKind::diskSequentialRead,  BenchmarkKind::diskRandomRead,     BenchmarkKind::gpuCompute};
inline constexpr std::array<BenchmarkCategory, 4> allBenchmarkCategories{
    BenchmarkCategory::cpu, BenchmarkCategory::memory, BenchmarkCategory::disk, BenchmarkCategory::gpu};
inline constexpr std::array<BenchmarkScope, 5> allBenchmarkScopes{BenchmarkScope::everything, BenchmarkScope::processor,
                                                                  BenchmarkScope::memory, BenchmarkScope::storage,
                                                                  BenchmarkScope::graphics};

// Kinds: raw value (stored form), texts, reference machine's value and category.
QString rawValue(BenchmarkKind kind);
std::optional<BenchmarkKind> benchmarkKindFromRaw(QStringView raw);
QString title(BenchmarkKind kind);
QString detail(BenchmarkKind kind);
QString unit(BenchmarkKind kind);
double reference(BenchmarkKind kind);
BenchmarkCategory category(BenchmarkKind kind);
// The value in the kind's unit, written the same whatever the user's locale.
QString formatValue(BenchmarkKind kind, double value);

QString rawValue(BenchmarkCategory category);
std::optional<BenchmarkCategory> benchmarkCategoryFromRaw(QStringView raw);
QString title(BenchmarkCategory category);
QList<BenchmarkKind> kinds(BenchmarkCategory category);

QString rawValue(BenchmarkScope scope);
std::optional<BenchmarkScope> benchmarkScopeFromRaw(QStringView raw);
QString label(BenchmarkScope scope);
QList<BenchmarkKind> kinds(BenchmarkScope scope);
int testCount(BenchmarkScope scope);

// The outcome of one test. A skipped test has no value, a skip reason, and zeros elsewhere.
struct BenchmarkResult {
    BenchmarkKind kind = BenchmarkKind::cpuIntegerSingle;
    std::optional<double> value;
    std::optional<QString> skipReason;
    qint64 repetitions = 0;
    double spread = 0;
    double seconds = 0;
    quint64 checksum = 0;

    // Timed passes that averaged under 2 ms measure the timer, not the machine.
    bool isInvalidReading() const;
    // 1000 is the reference machine; higher is always better.
    std::optional<double> score() const;
    QString displayValue() const;

    friend bool operator==(const BenchmarkResult&, const BenchmarkResult&) = default;
};

// One stored run of the suite. Everything derived from it is computed on each call, never stored.
struct BenchmarkRun {
    QUuid id;
    QDateTime date;
    RunConditions conditions;
    QList<BenchmarkResult> results;

    std::optional<BenchmarkResult> resultForKind(BenchmarkKind kind) const;
    std::optional<double> categoryScore(BenchmarkCategory category) const;
    // In category order; an empty list when nothing scored.
    QList<BenchmarkCategory> coverage() const;
    std::optional<double> composite() const;
    std::optional<double> pairScore(BenchmarkKind first, BenchmarkKind second) const;
    std::optional<double> singleCoreScore() const;
    std::optional<double> multiCoreScore() const;
    std::optional<double> scaling() const;
    QString scalingNote(const core::CPUTopology& topology) const;
    QString scalingNote() const;
    QString scopeLabel() const;
    bool isUnstable() const;
    QList<BenchmarkKind> invalidKinds() const;
    int skippedCount() const;

    friend bool operator==(const BenchmarkRun&, const BenchmarkRun&) = default;
};

// The finite, positive values' geometric mean, or nothing when none is left.
std::optional<double> geometricMean(const QList<double>& values);
void sortRunsOldestFirst(QList<BenchmarkRun>& runs);
// Clean runs of the widest coverage seen, oldest first: the ones whose composites may be compared.
QList<BenchmarkRun> comparableBenchmarkRuns(const QList<BenchmarkRun>& history);

// The stored JSON forms. Decoding fails (nothing) on a missing required key, a wrong type or an
// unknown kind. Values no real run can have are bounded (a reading scoring beyond a million times the
// reference, or a millionth of it, is dropped; a load beyond every core busy is capped), and `bounded`
// says whether any was.
std::string encodeBenchmarkRuns(const QList<BenchmarkRun>& runs);
std::optional<QList<BenchmarkRun>> decodeBenchmarkRuns(const std::string& json, bool* bounded = nullptr);

} // namespace kestrova::benchmark
