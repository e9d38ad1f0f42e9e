/*
 * Pins the benchmark workloads to exact results. Running one gives a WorkloadOutcome: a checksum
 * first, the amount of work second. The expected values are either fixed vectors or recomputed
 * here from the arrays the workload exposes after run, so a change to the arithmetic, the fill
 * data or the order of operations shows up as a mismatch. Generated text and repeated bytes serve
 * as input for the codec and the digest.
 */
#include "benchmark/BenchmarkWorkloads.h"

#include <gtest/gtest.h>
#include <bit>

using namespace kestrova::benchmark;
using namespace kestrova::benchmark::BenchmarkWorkloads;

TEST(IntegerKernel, KnownVectors) {
    EXPECT_EQ(integerKernel(3, 0), (WorkloadOutcome{0x70d0a1fcaec96c16ull, 3}));
    EXPECT_EQ(integerKernel(1000, 12345), (WorkloadOutcome{0x932e872743c7ceafull, 1000}));
    // Zero iterations still give a non-zero checksum, unlike the idle Matrix and Triad runs below,
    // which give 0.
    EXPECT_EQ(integerKernel(0, 987), (WorkloadOutcome{0x123456789abcdef0ull, 0}));
    EXPECT_LE(uptimeSeed(), 65535u);
}

TEST(TextLikeData, WordsFromAFixedSequenceCutAtTheSize) {
    const QByteArray prefix = "monitor interface memory benchmark system kernel process ";
    EXPECT_EQ(textLikeData(prefix.size()), prefix);
    // "monitor" and its space take 8 bytes, so a cut at 10 falls inside the second word.
    EXPECT_EQ(textLikeData(10), QByteArray("monitor in"));
    EXPECT_TRUE(textLikeData(0).isEmpty());
    EXPECT_EQ(textLikeData(100000).size(), 100000);
}

TEST(Chase, OneCycleThroughEveryIndex) {
    Chase four;
    four.init(4);
    EXPECT_EQ(four.next(), (std::vector<std::int64_t>{3, 2, 0, 1}));
    EXPECT_EQ(four.run(1), (WorkloadOutcome{3, 1}));
    // Eleven steps on a cycle of four are two laps plus three steps, which end on 2.
    EXPECT_EQ(four.run(11), (WorkloadOutcome{2, 11}));  // 0→3→1→2→0 …, eight unrolled then three
    Chase one;
    one.init(1);
    EXPECT_EQ(one.next(), std::vector<std::int64_t>{0});
    EXPECT_EQ(one.run(9).first, 0u);
    Chase none;
    none.init(0);
    EXPECT_EQ(none.run(0), (WorkloadOutcome{0, 0}));

    Chase big;
    big.init(1000);
    std::vector<bool> seen(1000);
    std::int64_t i = 0;
    for (int step = 0; step < 1000; ++step) {
        // A cycle that closed too early would land on an index already seen, so 1000 fresh indices
        // and a return to 0 prove one full cycle.
        EXPECT_FALSE(seen[i]);
        seen[i] = true;
        i = big.next()[i];
    }
    EXPECT_EQ(i, 0);
}

TEST(Digest, HashesTheBlockRepeatedAndCut) {
    Digest digest(repeatedByteData(char(0xA5), 1'048'576));
    // The checksum is the first eight digest bytes read as a little-endian number: e3 b0 c4 42 98
    // fc 1c 14.
    EXPECT_EQ(digest.run(0), (WorkloadOutcome{0x141cfc9842c4b0e3ull, 0}));  // SHA-256 of nothing
    // 1.5 MiB is the block once and then its first half: the same as one 1.5 MiB buffer.
    Digest whole(repeatedByteData(char(0xA5), 1'572'864));
    const auto cut = digest.run(1'572'864);
    EXPECT_EQ(cut, whole.run(1'572'864));
    EXPECT_EQ(cut.second, 1'572'864);
    EXPECT_NE(cut.first, digest.run(1'048'576).first);
}

TEST(Matrix, MultipliesAndSumsTheFirstElement) {
    EXPECT_EQ(Matrix(3).run(0), (WorkloadOutcome{0, 0}));
    Matrix m(3);
    const auto outcome = m.run(2);
    EXPECT_EQ(outcome.second, 2 * 2 * 27);
    // C = A × B, checked against a plain sum in the same order.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) {
                // The comparison below is exact and float addition is not associative, so summing
                // k in another order could differ in the last bit.
                const float product = m.b()[k * 3 + j] * m.a()[i * 3 + k];
                sum = sum + product;
            }
            EXPECT_EQ(m.c()[i * 3 + j], sum);
        }
    // Both repetitions add the same bits, so C must be computed afresh and not accumulated.
    EXPECT_EQ(outcome.first, 2ull * std::bit_cast<std::uint32_t>(m.c()[0]));
    EXPECT_EQ(Matrix(16).a()[252], 1.0f * 0.001f + 1.0f);  // (i mod 251) restarts
}

TEST(Triad, SweepsWithARisingScale) {
    EXPECT_EQ(Triad(4).run(0), (WorkloadOutcome{0, 0}));
    Triad t(4);
    const auto outcome = t.run(2);
    EXPECT_EQ(outcome.second, 2 * 4 * 24.0);
    // The scale grows by 0.0001 a sweep: 9.0, then 9.00025. The checksum adds the bits of both,
    // while the array keeps the last.
    const double first = 1.5 + 3.0 * 2.5, second = 1.5 + 3.0001 * 2.5;
    EXPECT_EQ(outcome.first, std::bit_cast<std::uint64_t>(first) + std::bit_cast<std::uint64_t>(second));
    EXPECT_EQ(t.a()[0], second);
}

TEST(Codec, RoundTripsAndCountsTheEncodedSize) {
    Codec codec(textLikeData(65536), 65536 + 4096, 65536);
    const auto [checksum, work] = codec.run();
    EXPECT_EQ(work, 65536);
    EXPECT_EQ(QByteArray(codec.decoded().data(), 65536), codec.source());
    EXPECT_EQ((checksum - 65536) % 31, 0u);  // decoded size plus 31 × the encoded size
    // Undoes the checksum: an encoded size of 10000 would give 65536 + 310000 = 375536, and back
    // again.
    const std::uint64_t encoded = (checksum - 65536) / 31;
    EXPECT_GT(encoded, 0u);
    EXPECT_LT(encoded, 65536u / 2);  // text compresses well
    EXPECT_EQ(codec.run().first, checksum);  // the same every time

    Codec cramped(textLikeData(65536), 16, 65536);  // the encoded form cannot fit
    EXPECT_EQ(cramped.run(), (WorkloadOutcome{0, 0}));
}
