// The floating-point workloads. This unit is built with -ffp-contract=off: every product is rounded
// before its sum, as the figures' definition demands, whatever FMA the target offers.
#include "benchmark/BenchmarkWorkloads.h"

#include <algorithm>
#include <bit>

namespace kestrova::benchmark::BenchmarkWorkloads {

// Fills the inputs with a fixed pattern, so every object of the same n computes the same product.
// The entries of a_ stay within 1.0 to 1.25 and those of b_ within 0.5 to about 0.68.
Matrix::Matrix(std::int64_t n) : n_(n) {
    const auto size = static_cast<std::size_t>(n * n);
    a_.resize(size);
    b_.resize(size);
    c_.assign(size, 0.0f);
    for (std::size_t i = 0; i < size; ++i) {
        a_[i] = static_cast<float>(i % 251) * 0.001f + 1.0f;
        b_[i] = static_cast<float>(i % 257) * 0.0007f + 0.5f;
    }
}

// The inner loop moves along one row of out and one row of b, so both are read in memory order.
// `__restrict` promises that out overlaps neither input; a caller that breaks this gets undefined
// behaviour.
void Matrix::runInto(float* __restrict out, std::int64_t reps, std::int64_t n, const float* __restrict a,
                     const float* __restrict b, std::uint64_t& checksum) {
    for (std::int64_t rep = 0; rep < reps; ++rep) {
        // The rows below accumulate, so each repetition has to start from zeros.
        std::fill(out, out + n * n, 0.0f);
        for (std::int64_t i = 0; i < n; ++i) {
            float* row = out + i * n;
            for (std::int64_t k = 0; k < n; ++k) {
                const float v = a[i * n + k];
                const float* bRow = b + k * n;
                for (std::int64_t j = 0; j < n; ++j) row[j] = row[j] + bRow[j] * v;
            }
        }
        checksum += std::bit_cast<std::uint32_t>(out[0]);
    }
}

WorkloadOutcome Matrix::run(std::int64_t reps) {
    if (reps == 0) return {0, 0};
    std::uint64_t checksum = 0;
    runInto(c_.data(), reps, n_, a_.data(), b_.data(), checksum);
    const double n = static_cast<double>(n_);
    // One multiplication and one addition per inner step make 2n³ operations a repetition:
    // 2,000,000 for n = 100.
    return {checksum, static_cast<double>(reps) * (((n + n) * n) * n)};
}

Triad::Triad(std::int64_t count)
    : count_(count), a_(static_cast<std::size_t>(count), 0.1), b_(static_cast<std::size_t>(count), 1.5),
      c_(static_cast<std::size_t>(count), 2.5) {}

void Triad::runInto(double* __restrict out, const Triad& triad, std::int64_t reps, std::int64_t n,
                    std::uint64_t& checksum) {
    const double* __restrict b = triad.b_.data();
    const double* __restrict c = triad.c_.data();
    for (std::int64_t rep = 0; rep < reps; ++rep) {
        // The factor changes with each repetition, so no sweep merely repeats the one before. The
        // first uses 3.0 and, with the constructor's values, stores 1.5 + 3.0 × 2.5 = 9.0.
        const double s = static_cast<double>(rep) * 0.0001 + 3.0;
        for (std::int64_t j = 0; j < n; ++j) out[j] = b[j] + s * c[j];
        checksum += std::bit_cast<std::uint64_t>(out[n - 1]);
    }
}

WorkloadOutcome Triad::run(std::int64_t reps) {
    if (reps == 0) return {0, 0};
    std::uint64_t checksum = 0;
    runInto(a_.data(), *this, reps, count_, checksum);
    // Counts 24 bytes per element, two 8-byte reads and one 8-byte write: 1000 elements swept
    // twice give 48,000.
    return {checksum, static_cast<double>(reps) * (static_cast<double>(count_) * 24.0)};
}

} // namespace kestrova::benchmark::BenchmarkWorkloads
