#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrova::platform {

// The file calls of the disk benchmark: a scratch file whose reads and writes go to the device, not the
// page cache. Descriptors are the system's; every call returns what the system call returns (−1 and an
// error number on failure), so the harness above keeps the benchmark's own rules.
class DirectFileIO {
public:
    virtual ~DirectFileIO() = default;

    // Bytes an unprivileged user may still write on the filesystem holding `path`, asked of the nearest
    // folder of `path` (or above it) that exists; absent when the filesystem cannot be asked.
    virtual std::optional<std::uint64_t> availableBytes(const QString& path) const = 0;
    // Makes the folder and its parents; false when it does not exist afterwards.
    virtual bool makeFolder(const QString& path) = 0;
    // Opens for reading and writing, created and truncated, owner-only (0600), never through a symbolic
    // link. Returns the descriptor, or −1 with `error` set.
    virtual int openScratch(const QString& path, int& error) = 0;
    // Turns the page cache off for the descriptor's data. Returns 0, or the error number.
    virtual int bypassCache(int fd) = 0;
    virtual std::int64_t seekToStart(int fd) = 0;
    virtual std::int64_t write(int fd, const void* data, std::int64_t length) = 0;
    virtual std::int64_t read(int fd, void* data, std::int64_t length) = 0;
    virtual std::int64_t readAt(int fd, void* data, std::int64_t length, std::int64_t offset) = 0;
    // Flushes the file's data to the medium, past the device's write cache. Returns 0 or −1.
    virtual int flush(int fd) = 0;
    virtual void close(int fd) = 0;
    // Removes the file (not a folder); a missing file is no error. False when it still exists.
    virtual bool remove(const QString& path) = 0;

    static std::shared_ptr<DirectFileIO> makeDefault();
};

} // namespace kestrova::platform
