/*
 * Checks which OpenCL device is picked, how driver threads are counted, what the kernel computes
 * and how failures are worded. A Harness compiles its source on construction and reports trouble
 * by throwing a Failure, which buildFailure turns into a value to inspect. Tests that need a
 * device skip when noVendorsConfigured() is true and the no-driver test skips when it is false, so
 * covering both takes two runs with different environments.
 */
#include "benchmark/BenchmarkGPU.h"
#include "benchmark/BenchmarkSuite.h"
#include "core/BenchmarkThreads.h"
#include "platform/ThreadCensus.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <bit>
#include <cmath>

using namespace kestrova::benchmark;

namespace {

// OpenCL's own bits for device types; a device may carry several at once.
constexpr std::uint64_t gpu = 1 << 2, accelerator = 1 << 3, cpu = 1 << 1;

// Gives the kernel's own count for this process, or -1 when it can't be read; mid(8) drops the
// eight characters of "Threads:".
std::int64_t processThreads() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toLongLong();
    return -1;
}

// An unset variable gives false, so the device tests run against the loader's usual vendor folder.
bool noVendorsConfigured() {
    const QByteArray vendors = qgetenv("OCL_ICD_VENDORS");
    return !vendors.isEmpty() && QDir(QString::fromLocal8Bit(vendors)).isEmpty();
}

// The harness is dropped at once: only its construction matters. Exceptions other than Failure go
// on to the test framework.
std::optional<BenchmarkGPU::Failure> buildFailure(const QByteArray& source) {
    try {
        BenchmarkGPU::Harness harness(1024, source);
        return std::nullopt;
    } catch (const BenchmarkGPU::Failure& failure) {
        return failure;
    }
}

} // namespace

TEST(GpuDevice, PrefersAGpuThenAnAcceleratorThenAnything) {
    EXPECT_EQ(BenchmarkGPU::chooseDevice({}), -1);
    EXPECT_EQ(BenchmarkGPU::chooseDevice({cpu, accelerator, gpu}), 2);
    EXPECT_EQ(BenchmarkGPU::chooseDevice({cpu, accelerator}), 1);
    EXPECT_EQ(BenchmarkGPU::chooseDevice({cpu, cpu}), 0);
    // Types are tested as bits, not for equality: the first device is a GPU as well as a CPU, and
    // the earliest match wins.
    EXPECT_EQ(BenchmarkGPU::chooseDevice({gpu | cpu, gpu}), 0);
}

TEST(GpuDevice, ThreadCensusCountsByKernelName) {
    // The name has 15 characters, the longest Linux keeps for a thread; a longer one would be cut
    // and no longer match.
    EXPECT_EQ(kestrova::platform::ownThreadsNamed("Kestrova.opencl", kestrova::test::fixture("threadcensus")), 2);
    EXPECT_EQ(kestrova::platform::ownThreadsNamed("Kestrova.opencl", kestrova::test::fixture("missing")), 0);
}

// The ICD loader finds an installed driver's vendor file (PoCL's where no GPU driver is installed).
TEST(GpuDevice, TheLoaderListsADevice) {
    if (noVendorsConfigured()) GTEST_SKIP() << "run with no vendors";
    QProcess clinfo;
    clinfo.start(QStringLiteral("clinfo"), {QStringLiteral("-l")});
    // Also false when clinfo can't be started.
    ASSERT_TRUE(clinfo.waitForFinished(60'000)) << "clinfo is part of the benchmark's packages";
    EXPECT_TRUE(clinfo.readAllStandardOutput().contains("Device #0")) << clinfo.readAllStandardError().toStdString();
    ASSERT_TRUE(BenchmarkGPU::systemDevice());
    EXPECT_FALSE(BenchmarkGPU::systemDevice()->name.isEmpty());
    EXPECT_EQ(BenchmarkGPU::knownDeviceName(), BenchmarkGPU::systemDevice()->name);
}

// PoCL starts a worker per core when its device is first asked for and keeps them: the health probe's
// count, less the benchmark's live threads, stays where it was.
TEST(GpuDevice, TheRuntimesThreadsNeverCountAgainstHealth) {
    if (noVendorsConfigured()) GTEST_SKIP() << "run with no vendors";
    // Driver threads must appear in both numbers to cancel out: 12 threads with 0 counted may
    // become 20 with 8.
    const auto seen = [] { return processThreads() - kestrova::core::benchmarkThreadsAlive().load(); };
    const auto before = seen();
    ASSERT_TRUE(BenchmarkGPU::systemDevice());
    {
        BenchmarkGPU::Harness harness(1024);
        harness.run(10);
    }
    EXPECT_EQ(seen(), before);
}

TEST(GpuHarness, DispatchesTheKernelExactly) {
    if (noVendorsConfigured()) GTEST_SKIP() << "run with no vendors";
    BenchmarkGPU::Harness harness(1'048'576);
    EXPECT_FALSE(harness.deviceName().isEmpty());
    // No iterations: thread 0 writes 1 + 0.5 + 0.25 + 0.125.
    EXPECT_EQ(harness.run(0), (std::pair<std::uint32_t, double>{0x3FF00000u, 0.0}));

    // Thread 0's four chains, done here with the same fused multiply-adds.
    float x = 1.0f, y = 0.5f, z = 0.25f, w = 0.125f;
    for (int i = 0; i < 2000; ++i) {
        // std::fma rounds once; a separate multiply and add would round twice and could change the
        // last bits compared below.
        x = std::fma(x, 1.0000001f, 0.9999999f);
        y = std::fma(y, 1.0000001f, 0.9999999f);
        z = std::fma(z, 1.0000001f, 0.9999999f);
        w = std::fma(w, 1.0000001f, 0.9999999f);
    }
    const auto [checksum, operations] = harness.run(2000);
    // Four chains, each doing a multiply and an add, make 8 operations an iteration.
    EXPECT_EQ(operations, 1'048'576.0 * 2000 * 8);
    EXPECT_EQ(checksum, std::bit_cast<std::uint32_t>(x + y + z + w));
}

TEST(GpuHarness, ABuildFailureCarriesTheCompilersWords) {
    if (noVendorsConfigured()) GTEST_SKIP() << "run with no vendors";
    const auto broken = buildFailure("__kernel void kestrova_fma(__global float* out, const uint n) { out[0] = nope; }");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->kind, BenchmarkGPU::Failure::Kind::compileFailed);
    const QString text = broken->errorDescription();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Could not build the GPU kernel: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nope"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u'.'));

    // This source compiles, so the failure comes from looking up the kernel by name.
    const auto renamed = buildFailure("__kernel void other(__global float* out, const uint n) { out[0] = 1.0f; }");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->errorDescription(), QStringLiteral("Could not build the GPU kernel: kernel not found in the compiled library."));
}

// Run by ctest with OCL_ICD_VENDORS pointing at an empty folder: the loader finds no driver at all.
TEST(GpuNoDevice, NoDriverSkipsTheKindWithTheReason) {
    if (!noVendorsConfigured()) GTEST_SKIP() << "needs OCL_ICD_VENDORS set to an empty folder";
    EXPECT_FALSE(BenchmarkGPU::systemDevice());
    // The source is the real one, leaving the absent device as the only cause.
    const auto failure = buildFailure(BenchmarkGPU::kernelSource);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorDescription(), QStringLiteral("No OpenCL device on this computer."));
    BenchmarkCancellation flag;
    EXPECT_EQ(runBenchmarkKind(BenchmarkKind::gpuCompute, 1, flag).skipReason,
              QStringLiteral("No OpenCL device on this computer."));
}
