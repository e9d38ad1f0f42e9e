/*
 * Prepares a patterned scratch file that bypasses the page cache, and reads it back in order or at
 * random blocks. The constructor runs the whole setup: folder, space check, open, cache bypass,
 * fill and flush. It throws a Failure at the first step that does not succeed. The reads then
 * share the one descriptor until close(), after which they return zeros. Each read reports how
 * much it really moved, so a read cut short gives a smaller amount and not an error.
 */
#include "benchmark/BenchmarkDisk.h"

#include "core/Formatters.h"
#include "platform/AppPaths.h"
#include "platform/DirectFileIO.h"
#include "platform/Port.h"

#include <algorithm>
#include <cstring>

namespace kestrova::benchmark {
namespace {

platform::DirectFileIO& io() { return platform::port<platform::DirectFileIO>(); }

// An empty string means that there is no cache folder, and callers test for it before they build a
// path or ask for space.
QString benchmarkFolder() {
    const auto caches = platform::port<platform::AppPaths>().cachesDir();
    return caches ? *caches + QStringLiteral("/benchmark") : QString();
}

// Zero maps to zero, so the state must start nonzero or each draw would pick block 0.
std::uint64_t xorshift(std::uint64_t x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

QString BenchmarkDisk::Failure::description() const {
    switch (kind) {
    case Kind::notEnoughSpace:
        return QStringLiteral("Needs ") + core::formatBytes(needed) + QStringLiteral(" of free space; only ") +
               core::formatBytes(available) + QStringLiteral(" available.");
    case Kind::couldNotOpen: return QStringLiteral("Could not create the scratch file: ") + text + u'.';
    case Kind::ioFailed: return QStringLiteral("Disk I/O failed: ") + text + u'.';
    }
    return text;
}

std::unique_ptr<std::uint8_t, BenchmarkDisk::FreeDeleter> BenchmarkDisk::alignedBuffer(std::int64_t bytes) {
    // aligned_alloc wants a size that is a multiple of the alignment: 0 or 1 byte becomes 4,096,
    // and 4,097 becomes 8,192.
    const auto rounded = static_cast<std::size_t>((std::max<std::int64_t>(bytes, 1) + blockSize - 1) / blockSize * blockSize);
    auto* p = static_cast<std::uint8_t*>(std::aligned_alloc(blockSize, rounded));
    if (p) std::memset(p, 0, rounded);
    return std::unique_ptr<std::uint8_t, FreeDeleter>(p);
}

QString BenchmarkDisk::scratchPath() {
    const QString folder = benchmarkFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/scratch.bin");
}

void BenchmarkDisk::removeStale() {
    const QString path = scratchPath();
    if (!path.isEmpty()) io().remove(path);
}

std::uint64_t BenchmarkDisk::availableSpace() {
    const QString folder = benchmarkFolder();
    if (folder.isEmpty()) return 0;
    // An unknown amount counts as 0, which makes the constructor refuse to write.
    return io().availableBytes(folder).value_or(0);
}

BenchmarkDisk::BenchmarkDisk(std::int64_t size) : size_(std::max<std::int64_t>(size, 0)) {
    // The folder first, so the space check asks the filesystem it will be on (and a fresh install
    // does not read 0 free bytes off a folder that is not there yet).
    const QString folder = benchmarkFolder();
    if (!folder.isEmpty()) io().makeFolder(folder);

    const std::uint64_t needed = static_cast<std::uint64_t>(size_) + headroom;
    const std::uint64_t available = availableSpace();
    // Free space equal to the need is refused too: a 1 GiB file needs more than 1,610,612,736 free
    // bytes.
    if (needed >= available) throw Failure{Failure::Kind::notEnoughSpace, needed, available, {}};

    if (folder.isEmpty()) throw Failure{Failure::Kind::couldNotOpen, 0, 0, QStringLiteral("there is no cache folder")};
    url_ = scratchPath();
    int error = 0;
    const int fd = io().openScratch(url_, error);
    if (fd < 0) {
        // A link or other leftover in the file's place goes, so the next run can make the file.
        io().remove(url_);
        throw Failure{Failure::Kind::couldNotOpen, 0, 0, systemText(error)};
    }
    descriptor_ = fd;
    // A nonzero return is the error number. The destructor does not run when a constructor throws,
    // so this path has to close and remove the file itself.
    if (const int refused = io().bypassCache(fd)) {
        io().close(fd);
        io().remove(url_);
        descriptor_ = -1;
        closed_ = true;
        throw Failure{Failure::Kind::couldNotOpen, 0, 0, QStringLiteral("O_DIRECT unavailable: ") + systemText(refused)};
    }

    chunk_ = alignedBuffer(chunkSize);
    bool filled = chunk_ != nullptr;
    if (filled) {
        // Byte 0 is 7, byte 8 is 255 and byte 9 wraps to 30. The pattern repeats every 256 bytes,
        // so each 4 KiB block of the chunk starts with 7.
        for (std::int64_t i = 0; i < chunkSize; ++i) chunk_.get()[i] = static_cast<std::uint8_t>((31 * i + 7) % 256);
        filled = io().seekToStart(fd) == 0;
    }
    for (std::int64_t written = 0; filled && written < size_;) {
        const std::int64_t n = io().write(fd, chunk_.get(), std::min(size_ - written, chunkSize));
        // A short write advances by what it moved; zero or less ends the fill as a failure, where
        // going on could loop forever.
        if (n <= 0) filled = false;
        else written += n;
    }
    if (filled) filled = io().flush(fd) == 0;
    if (!filled) {
        // Cleans up by hand, again because no destructor follows the throw.
        close();
        throw Failure{Failure::Kind::ioFailed, 0, 0, QStringLiteral("could not populate the scratch file")};
    }
}

BenchmarkDisk::~BenchmarkDisk() { close(); }

void BenchmarkDisk::close() {
    // A second call must not reach the remove below: by then the same path may hold the file of a
    // later run.
    if (closed_) return;
    closed_ = true;
    if (descriptor_ >= 0) io().close(descriptor_);
    descriptor_ = -1;
    io().remove(url_);
}

WorkloadOutcome BenchmarkDisk::sequentialRead() {
    // The fill leaves the file position at the end, as does an earlier full read, so without this
    // seek there would be nothing to read.
    if (closed_ || io().seekToStart(descriptor_) != 0) return {0, 0};
    if (size_ <= 0) return {0, 0};
    auto buffer = alignedBuffer(chunkSize);
    if (!buffer) return {0, 0};
    std::int64_t done = 0;
    std::uint64_t checksum = 0;
    while (done < size_) {
        const std::int64_t n = io().read(descriptor_, buffer.get(), std::min(size_ - done, chunkSize));
        if (n <= 0) break;
        done += n;
        checksum += buffer.get()[0];
    }
    return {checksum, static_cast<double>(done)};
}

WorkloadOutcome BenchmarkDisk::randomRead(std::int64_t count) {
    // Files under two blocks use block 0 alone, which also keeps the modulo below from dividing by
    // zero. A 10,000-byte file gives 2 blocks, and its partial tail is not read.
    const std::uint64_t blocks = size_ < 8'192 ? 1 : static_cast<std::uint64_t>(size_ / blockSize);
    if (count <= 0 || closed_) return {0, 0};
    auto buffer = alignedBuffer(blockSize);
    if (!buffer) return {0, 0};
    // Restarting from the same nonzero state on each call is what makes the block sequence repeat.
    std::uint64_t state = 0x243f6a8885a308d3ull;
    std::int64_t reads = 0;
    std::uint64_t checksum = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        state = xorshift(state);
        const auto block = static_cast<std::int64_t>(state % blocks);
        // Offsets are whole blocks, as direct reads need: block 3 starts at byte 12,288.
        if (io().readAt(descriptor_, buffer.get(), blockSize, block * blockSize) <= 0) break;
        ++reads;
        checksum += buffer.get()[0];
    }
    return {checksum, static_cast<double>(reads)};
}

} // namespace kestrova::benchmark
