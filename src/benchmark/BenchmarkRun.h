#pragma once

#include <QDateTime>
#include <optional>

namespace kestrova::benchmark {

// One stored benchmark run.
struct BenchmarkRun {
    QDateTime date;
    std::optional<double> compositeScore;

    friend bool operator==(const BenchmarkRun&, const BenchmarkRun&) = default;
};

} // namespace kestrova::benchmark
