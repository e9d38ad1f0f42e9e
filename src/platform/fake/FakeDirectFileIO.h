/*
 * Holds the bytes of each open descriptor in a string, with its current position in a second map
 * under the same key. openScratch() creates both entries, reads and writes work on them, and
 * close() erases them after keeping a copy of the contents. The failure fields are consulted at
 * each call, so a test can switch one on halfway through a run.
 */
#pragma once

#include "platform/DirectFileIO.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kestrova::platform::fake {

// One scratch file in memory, with the failures a test asks for.
class FakeDirectFileIO final : public DirectFileIO {
public:
    std::optional<std::uint64_t> available = std::uint64_t{1} << 40;
    int openError = 0;     // errno of a refused open
    int bypassError = 0;   // errno of a refused cache bypass
    bool flushFails = false;
    // The limit counts bytes over all descriptors, and a negative value turns it off. A write that
    // would cross it is refused whole: with a limit of 10 and 8 bytes written, 4 more store
    // nothing, while 2 more still succeed.
    std::int64_t writeFailsAt = -1;  // total bytes written after which write returns −1
    std::int64_t readEndsAt = -1;    // file offset at which reads return 0
    bool readFails = false;          // reads return −1

    int opens = 0, closes = 0;
    QStringList removed;
    QSet<QString> folders;
    int folderRequests = 0;
    std::vector<std::int64_t> readOffsets; // of positioned reads, in order
    std::map<int, std::string> files; // open descriptors and their contents
    std::int64_t totalWritten = 0;

    std::optional<std::uint64_t> availableBytes(const QString&) const override { return available; }
    bool makeFolder(const QString& path) override {
        ++folderRequests;
        folders.insert(path);
        return true;
    }
    int openScratch(const QString& path, int& error) override {
        // Counted and noted before the refusal check, so a refused open shows up in opens and
        // lastPath too.
        ++opens;
        lastPath = path;
        if (openError) {
            error = openError;
            return -1;
        }
        error = 0;
        // Numbers go up from 100 and are not reused, so a closed descriptor cannot come to mean a
        // later file.
        const int fd = nextFd++;
        files[fd].clear();
        offsets[fd] = 0;
        return fd;
    }
    int bypassCache(int) override { return bypassError; }
    std::int64_t seekToStart(int fd) override { return offsets.count(fd) ? (offsets[fd] = 0) : -1; }
    std::int64_t write(int fd, const void* data, std::int64_t length) override {
        if (!files.count(fd)) return -1;
        if (writeFailsAt >= 0 && totalWritten + length > writeFailsAt) return -1;
        std::string& f = files[fd];
        const auto at = static_cast<std::size_t>(offsets[fd]);
        // Grows the file only when the write passes its end; after seekToStart() a write replaces
        // bytes in place and keeps the rest.
        if (f.size() < at + static_cast<std::size_t>(length)) f.resize(at + static_cast<std::size_t>(length));
        std::memcpy(f.data() + at, data, static_cast<std::size_t>(length));
        offsets[fd] += length;
        totalWritten += length;
        return length;
    }
    std::int64_t read(int fd, void* data, std::int64_t length) override {
        // Goes through readAt(), so sequential reads obey the same failure fields and add their
        // offset to readOffsets.
        const std::int64_t n = readAt(fd, data, length, offsets[fd]);
        if (n > 0) offsets[fd] += n;
        return n;
    }
    std::int64_t readAt(int fd, void* data, std::int64_t length, std::int64_t offset) override {
        readOffsets.push_back(offset);
        if (readFails || !files.count(fd)) return -1;
        std::int64_t end = static_cast<std::int64_t>(files[fd].size());
        if (readEndsAt >= 0) end = std::min(end, readEndsAt);
        // With 10 bytes in the file, readEndsAt 8 and offset 6, a request for 4 gives 2. An offset
        // past the end would make this negative, hence the floor of 0.
        const std::int64_t n = std::max<std::int64_t>(0, std::min(length, end - offset));
        if (n > 0) std::memcpy(data, files[fd].data() + offset, static_cast<std::size_t>(n));
        return n;
    }
    int flush(int) override { return flushFails ? -1 : 0; }
    void close(int fd) override {
        ++closes;
        // Must come before the erase, which destroys the string; tests check the contents here
        // after the close.
        closedContents = files[fd];
        files.erase(fd);
        offsets.erase(fd);
    }
    bool remove(const QString& path) override {
        removed.append(path);
        return true;
    }

    QString lastPath;
    std::string closedContents;

private:
    int nextFd = 100;
    std::map<int, std::int64_t> offsets;
};

} // namespace kestrova::platform::fake
