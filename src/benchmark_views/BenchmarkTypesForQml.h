#pragma once

#include "benchmark/BenchmarkEngine.h"

#include <QtQml/qqml.h>

namespace kestrova::benchmark_views {

// The container's engine under its own name, so views declare `property BenchmarkEngine engine` and the
// QML tools check what they read of it. Views never make one.
struct BenchmarkEngineForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::benchmark::BenchmarkEngine)
    QML_NAMED_ELEMENT(BenchmarkEngine)
    QML_UNCREATABLE("The benchmark engine is the program's own.")
};

} // namespace kestrova::benchmark_views
