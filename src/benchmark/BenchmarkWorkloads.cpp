/*
 * Holds the integer, hashing, compression and memory-latency workloads, and builds repeatable
 * input bytes. Each kernel returns a checksum drawn from its results together with the amount of
 * work done, and a pair of zeros where it could not run. Digest and Codec get their library
 * contexts while being built, and their run() tests those contexts before use. Chase has to be
 * given its links by init() before run() can follow them.
 */
#include "benchmark/BenchmarkWorkloads.h"

#include <openssl/evp.h>
#include <zstd.h>

#include <bit>
#include <chrono>
#include <cstring>

namespace kestrova::benchmark {
namespace {

// Zero maps to zero, so a generator must start from a non-zero state; from there it never reaches
// zero.
inline std::uint64_t xorshift(std::uint64_t x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

} // namespace

WorkloadOutcome integerKernel(std::int64_t steps, std::uint64_t seed) {
    std::uint64_t hash = 0x123456789abcdef0ull;
    // The xor gives a non-zero state for every seed except this constant itself, so small seeds,
    // zero included, work.
    std::uint64_t state = seed ^ 0x9e3779b97f4a7c15ull;
    for (std::int64_t i = 0; i < steps; ++i) {
        state = xorshift(state);
        // Each step needs the hash of the step before, so the steps cannot run side by side. The
        // extra xor is taken only when the low five bits of r are all zero.
        const std::uint64_t r = std::rotl(hash + state * 0x2545f4914f6cdd1dull, 7);
        hash = (r & 31) == 0 ? r ^ state : r;
    }
    return {hash, static_cast<double>(steps)};
}

std::uint64_t uptimeSeed() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(ns.count()) & 0xFFFF;
}

// The seed is read at run time, so the checksum can differ from call to call while the work
// reported depends on steps alone.
WorkloadOutcome integerKernelThread(std::int64_t steps) { return integerKernel(steps, uptimeSeed()); }

QByteArray textLikeData(std::int64_t size) {
    static const char* const words[] = {"system",  "monitor", "network", "packet",    "benchmark",
                                        "memory",  "process", "kernel",  "interface", "throughput"};
    QByteArray out;
    // The last word may start at size − 1, and the longest one, "throughput", adds 11 bytes with
    // its space. The text then ends at size + 10 at most, so the spare 16 keep the loop from
    // reallocating.
    out.reserve(size + 16);
    std::uint64_t state = 0x2545f4914f6cdd1dull;
    while (out.size() < size) {
        state = xorshift(state);
        out.append(words[state % 10]);
        out.append(' ');
    }
    // Cuts off the overrun, which can leave the last word incomplete.
    out.truncate(size);
    return out;
}

QByteArray repeatedByteData(char byte, std::int64_t count) { return QByteArray(count, byte); }

namespace BenchmarkWorkloads {

// Shuffles the indices, then links each one to its successor in the shuffled order, which gives
// one cycle with no shorter loops. For example, order {2, 0, 1} gives next[2] = 0, next[0] = 1 and
// next[1] = 2, so a walk from 0 visits 1, 2 and 0 again.
void Chase::init(std::int64_t count) {
    std::vector<std::int64_t> order(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) order[i] = i;
    if (count >= 2) {
        std::uint64_t state = 0x853c49e6748fea9bull;
        for (std::int64_t i = count - 1; i >= 1; --i) {
            state = xorshift(state);
            // j lies in 0 to i, so an entry may also stay where it is.
            const auto j = static_cast<std::int64_t>(state % static_cast<std::uint64_t>(i + 1));
            if (j != i) std::swap(order[i], order[j]);
        }
    }
    next_.assign(static_cast<std::size_t>(count), 0);
    // Without this return an empty order would be read at index −1 below.
    if (count == 0) return;
    for (std::int64_t k = 0; k + 1 < count; ++k) next_[order[k]] = order[k + 1];
    // Closes the cycle; a single index links to itself.
    next_[order[count - 1]] = order[0];
}

// Starts at index 0 on every call, so equal step counts give equal checksums. With steps above
// zero it needs a non-empty cycle. Twenty steps make two turns of eight and four single loads.
WorkloadOutcome Chase::run(std::int64_t steps) const {
    if (steps == 0) return {0, 0};
    const std::int64_t* next = next_.data();
    std::int64_t i = 0;
    std::int64_t left = steps;
    // Eight dependent loads a turn: each address is the previous load's result.
    for (; left >= 8; left -= 8) {
        i = next[i]; i = next[i]; i = next[i]; i = next[i];
        i = next[i]; i = next[i]; i = next[i]; i = next[i];
    }
    for (; left > 0; --left) i = next[i];
    return {static_cast<std::uint64_t>(i), static_cast<double>(steps)};
}

struct Digest::Context {
    EVP_MD* md = nullptr;
    EVP_MD_CTX* ctx = nullptr;
    // Both free functions accept null, so a context that was only partly created is released
    // correctly.
    ~Context() {
        EVP_MD_CTX_free(ctx);
        EVP_MD_free(md);
    }
};

Digest::Digest(QByteArray block) : block_(std::move(block)), context_(std::make_unique<Context>()) {
    // Fetching the algorithm once here spares each run the lookup. Either pointer may be null
    // after a failure, which run() checks.
    context_->md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    context_->ctx = EVP_MD_CTX_new();
}

// Defined here because unique_ptr needs the complete Context type to delete it.
Digest::~Digest() = default;

WorkloadOutcome Digest::run(std::int64_t bytes) {
    EVP_MD_CTX* ctx = context_->ctx;
    if (!ctx || !context_->md || EVP_DigestInit_ex2(ctx, context_->md, nullptr) != 1) return {0, 0};
    const auto blockSize = static_cast<std::int64_t>(block_.size());
    std::int64_t remaining = bytes;
    while (remaining > 0 && blockSize > 0) {
        // The last piece may be shorter: 10 bytes from a 4-byte block are hashed as 4, 4 and 2.
        const std::int64_t take = std::min(remaining, blockSize);
        EVP_DigestUpdate(ctx, block_.constData(), static_cast<std::size_t>(take));
        remaining -= take;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    std::uint64_t checksum = 0;
    for (int i = 7; i >= 0; --i) checksum = (checksum << 8) | digest[i];  // little-endian
    return {checksum, static_cast<double>(bytes)};
}

// The contexts keep zstd's working memory between calls, so only the first (untimed) pass allocates.
struct Codec::Contexts {
    ZSTD_CCtx* compress = ZSTD_createCCtx();
    ZSTD_DCtx* decompress = ZSTD_createDCtx();
    ~Contexts() {
        ZSTD_freeCCtx(compress);
        ZSTD_freeDCtx(decompress);
    }
};

Codec::Codec(QByteArray source, std::int64_t encodedCapacity, std::int64_t decodedCapacity)
    : source_(std::move(source)), encoded_(static_cast<std::size_t>(encodedCapacity)),
      decoded_(static_cast<std::size_t>(decodedCapacity)), contexts_(std::make_unique<Contexts>()) {}

Codec::~Codec() = default;

// The work is the source size, counted once although the data goes both ways. A 1000-byte source
// that encodes to 100 bytes gives the checksum 1000 + 31 × 100 = 4100.
WorkloadOutcome Codec::run() {
    if (!contexts_->compress || !contexts_->decompress) return {0, 0};
    const std::size_t encoded = ZSTD_compressCCtx(contexts_->compress, encoded_.data(), encoded_.size(),
                                                  source_.constData(), static_cast<std::size_t>(source_.size()), level);
    if (ZSTD_isError(encoded) || encoded == 0) return {0, 0};
    std::size_t decoded = ZSTD_decompressDCtx(contexts_->decompress, decoded_.data(), decoded_.size(), encoded_.data(), encoded);
    // zstd returns errors as very large sizes, so an error code must not enter the checksum as a
    // length.
    if (ZSTD_isError(decoded)) decoded = 0;
    return {static_cast<std::uint64_t>(decoded) + 31 * static_cast<std::uint64_t>(encoded),
            static_cast<double>(source_.size())};
}

} // namespace BenchmarkWorkloads
} // namespace kestrova::benchmark
