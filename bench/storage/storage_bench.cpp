/*
 * Times history decoding, two ledger queries and the cache item grader on generated data.
 * catalogue makes the locations and history makes snapshots whose sizes are keyed by those
 * locations' paths, so the ledger benchmarks must use the same rows for both. Inputs are built
 * before each timed loop, which leaves only the call under test inside it.
 */
#include "core/CacheItemVerdict.h"
#include "storage/StorageHistory.h"
#include "storage/StorageLedger.h"

#include <benchmark/benchmark.h>

using namespace kestrova::storage;

namespace {

constexpr int rowCount = 40;
constexpr int snapshotCount = 180;

// Rows with i % 5 == 4 sit inside their predecessor: row 4 is folder-3/inner, below row 3's
// folder-3. The 40 rows therefore hold eight nested pairs.
QList<StorageLocation> catalogue() {
    QList<StorageLocation> rows;
    for (int i = 0; i < rowCount; ++i) {
        // Every fifth row nested in the one before, as caches sit inside the cache folder.
        const QString path = i % 5 == 4 ? QStringLiteral("/home/a/folder-%1/inner").arg(i - 1)
                                        : QStringLiteral("/home/a/folder-%1").arg(i);
        rows.append({path, QStringLiteral("Folder %1").arg(i), StorageCategory::packages,
                     kestrova::core::ReclaimRank::rebuilds, QStringLiteral("A reason."),
                     ReclaimMethod::review()});
    }
    return rows;
}

QList<StorageSnapshot> history(const QList<StorageLocation>& rows) {
    QList<StorageSnapshot> list;
    // 180 snapshots spaced 21,600 seconds (six hours) apart cover 45 days. The last falls about
    // six hours before now, so the list runs from oldest to newest.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-45);
    for (int s = 0; s < snapshotCount; ++s) {
        StorageSnapshot snapshot{
            start.addSecs(qint64(s) * 21600), {500'000'000'000, 200'000'000'000, 210'000'000'000, 0, {}}, {}};
        // Every size differs between rows and grows by 7,340,033 bytes per snapshot. Row 0 goes
        // from 1,000,000,000 bytes in the first to 2,313,865,907 in the last, so a comparison of
        // two different snapshots finds a change in each row.
        for (int i = 0; i < rows.size(); ++i)
            snapshot.sizes.insert(rows[i].path,
                                  std::uint64_t(1'000'000'000) * (i + 1) + std::uint64_t(s) * 7'340'033);
        list.append(snapshot);
    }
    return list;
}

void BM_DecodeHistory(benchmark::State& state) {
    // Encoded once, outside the loop, so the time is for decoding alone; the bytes counter reports
    // the size of this input.
    const QByteArray file = encodeStorageHistory(history(catalogue()));
    for (auto _ : state) {
        auto decoded = decodeStorageHistory(file);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_DecodeHistory)->Unit(benchmark::kMillisecond);

void BM_Comparison(benchmark::State& state) {
    const auto rows = catalogue();
    StorageLedger ledger(rows);
    ledger.setSnapshots(history(rows));
    for (auto _ : state) {
        // The argument is 1, 7 or 30, from the registration below; the ledger already holds its
        // snapshots and is not rebuilt between iterations.
        auto c = ledger.comparison(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Comparison)->Arg(1)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_LatestSizes(benchmark::State& state) {
    const auto rows = catalogue();
    StorageLedger ledger(rows);
    ledger.setSnapshots(history(rows));
    for (auto _ : state) {
        auto sizes = ledger.latestSizes();
        benchmark::DoNotOptimize(sizes);
    }
}
BENCHMARK(BM_LatestSizes)->Unit(benchmark::kMicrosecond);

// The grader over 100,000 paths of a home's caches: mostly plain items that walk every rule, with
// profile names, databases, markers and deep Application Support paths mixed in.
void BM_CacheItemVerdict(benchmark::State& state) {
    // The index modulo 8 picks the name, and multiples of ten take the .config form: 10 gives
    // .config/app-10/Cache/state.db, while 11 gives .cache/app-11/com.apple.WebKit.Networking.
    // Multiples of ten are even, so the .config paths use only the names at even positions.
    const QStringList names{"thumbnails", "Cookies", "state.db", "com.apple.WebKit.Networking", "Homebrew",
                            "abcd.default-release", "render-cache-4711", "fontconfig"};
    QList<QUrl> urls;
    urls.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        urls.append(QUrl::fromLocalFile(i % 10 == 0
                                            ? QStringLiteral("/home/a/.config/app-%1/Cache/%2").arg(i).arg(names[i % 8])
                                            : QStringLiteral("/home/a/.cache/app-%1/%2").arg(i).arg(names[i % 8])));
    // Both times are fixed before the loop, so every item is graded at the same age of three days.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime old = now.addDays(-3);
    for (auto _ : state) {
        for (const QUrl& url : urls) {
            auto v = kestrova::core::cacheItemVerdict(url, true, 4096, old, now);
            benchmark::DoNotOptimize(v);
        }
    }
    // Counts paths rather than passes, so the reported rate is verdicts per second.
    state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_CacheItemVerdict)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
