#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kestrova::benchmark {

// What one call of a workload returns: a checksum that depends on all of the work (so none of it can
// be skipped) and the work done in the kind's own unit.
using WorkloadOutcome = std::pair<std::uint64_t, double>;

// Workloads allocate everything when they are built; a run only overwrites buffers that exist. One
// object is used by one thread at a time.
namespace BenchmarkWorkloads {

// C = A × B on n × n single-precision matrices, loop order i, k, j, no fused multiply-add.
class Matrix final {
public:
    explicit Matrix(std::int64_t n);
    std::int64_t n() const { return n_; }
    const std::vector<float>& a() const { return a_; }
    const std::vector<float>& b() const { return b_; }
    const std::vector<float>& c() const { return c_; }
    // Needs n ≥ 1 when reps ≥ 1 (the checksum reads C[0]).
    WorkloadOutcome run(std::int64_t reps);
    static void runInto(float* out, std::int64_t reps, std::int64_t n, const float* a, const float* b,
                        std::uint64_t& checksum);

private:
    std::int64_t n_;
    std::vector<float> a_, b_, c_;
};

// SHA-256 over the block repeated; one hashing context per object, made up front.
class Digest final {
public:
    explicit Digest(QByteArray block);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    WorkloadOutcome run(std::int64_t bytes);

private:
    QByteArray block_;
    struct Context;
    std::unique_ptr<Context> context_;
};

// One zstd compression of the source and one decompression of the result. The runner builds it with a
// 32 MiB text source, 4 KiB of slack for the encoded form and a 32 MiB output.
class Codec final {
public:
    static constexpr int level = 3;  // zstd's own default
    Codec(QByteArray source, std::int64_t encodedCapacity, std::int64_t decodedCapacity);
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
    const QByteArray& source() const { return source_; }
    const std::vector<char>& decoded() const { return decoded_; }
    // (0, 0) when the encoded form does not fit.
    WorkloadOutcome run();

private:
    QByteArray source_;
    std::vector<char> encoded_, decoded_;
    struct Contexts;
    std::unique_ptr<Contexts> contexts_;
};

// a = b + s × c sweeps over 64-bit floats.
class Triad final {
public:
    explicit Triad(std::int64_t count);
    std::int64_t count() const { return count_; }
    std::vector<double>& a() { return a_; }
    // Needs count ≥ 1 when reps ≥ 1 (the checksum reads a[n − 1]).
    WorkloadOutcome run(std::int64_t reps);
    static void runInto(double* out, const Triad& triad, std::int64_t reps, std::int64_t n, std::uint64_t& checksum);

private:
    std::int64_t count_;
    std::vector<double> a_, b_, c_;
};

// A dependent walk along one cycle through every index.
class Chase final {
public:
    void init(std::int64_t count);
    const std::vector<std::int64_t>& next() const { return next_; }
    WorkloadOutcome run(std::int64_t steps) const;

private:
    std::vector<std::int64_t> next_;
};

} // namespace BenchmarkWorkloads

WorkloadOutcome integerKernel(std::int64_t steps, std::uint64_t seed);
WorkloadOutcome integerKernelThread(std::int64_t steps);
// The monotonic clock's nanoseconds, low 16 bits.
std::uint64_t uptimeSeed();
// Words and spaces, exactly `size` bytes, the same on every call.
QByteArray textLikeData(std::int64_t size);
QByteArray repeatedByteData(char byte, std::int64_t count);

} // namespace kestrova::benchmark
