#pragma once

#include "benchmark/BenchmarkWorkloads.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace kestrova::benchmark {

// The scratch file the three disk kinds run on: made in the program's cache folder, with the page cache
// turned off for its descriptor, filled with a fixed pattern and flushed to the medium. Used by the
// suite's thread alone; closing (or dropping) it removes the file.
class BenchmarkDisk final {
public:
    static constexpr std::int64_t chunkSize = 4'194'304;
    static constexpr std::int64_t blockSize = 4'096;
    static constexpr std::uint64_t headroom = 536'870'912;

    // What opening the harness can fail with; `description()` is shown to the user as the skip reason.
    struct Failure {
        enum class Kind { notEnoughSpace, couldNotOpen, ioFailed };
        Kind kind = Kind::couldNotOpen;
        std::uint64_t needed = 0, available = 0;
        QString text;
        QString description() const;
    };

    // Prepares the file; throws Failure. A failure leaves no open descriptor.
    explicit BenchmarkDisk(std::int64_t size);
    ~BenchmarkDisk();
    BenchmarkDisk(const BenchmarkDisk&) = delete;
    BenchmarkDisk& operator=(const BenchmarkDisk&) = delete;

    const QString& url() const { return url_; }
    int descriptor() const { return descriptor_; }
    std::int64_t size() const { return size_; }
    // The write pattern, 4 MiB aligned to the device's blocks: byte i is (31 × i + 7) mod 256.
    const std::uint8_t* chunk() const { return chunk_.get(); }
    bool closed() const { return closed_; }

    // The whole file from its start in 4 MiB reads: (sum of each read's first byte, bytes read).
    WorkloadOutcome sequentialRead();
    // `count` 4 KiB reads at the same pseudo-random blocks on every call: (sum of first bytes, reads).
    WorkloadOutcome randomRead(std::int64_t count);
    // Closes the descriptor and removes the file, once.
    void close();

    // Free bytes for the user on the filesystem of the program's cache folder; 0 when it cannot be asked.
    static std::uint64_t availableSpace();
    // $XDG_CACHE_HOME/com.vond.Kestrova/benchmark/scratch.bin; empty when there is no cache folder.
    static QString scratchPath();
    // Removes a scratch file an earlier run left behind (a crash, a quit during a disk kind).
    static void removeStale();

    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    // Zeroed memory aligned to the device's blocks, as direct transfers need; null when none is left.
    static std::unique_ptr<std::uint8_t, FreeDeleter> alignedBuffer(std::int64_t bytes);

private:
    QString url_;
    int descriptor_ = -1;
    std::int64_t size_ = 0;
    std::unique_ptr<std::uint8_t, FreeDeleter> chunk_;
    bool closed_ = false;
};

} // namespace kestrova::benchmark
