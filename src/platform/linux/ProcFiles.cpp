/*
 * Reads small kernel files and turns their text into strings or numbers. The path readers are
 * layers over readIntoAt, which alone touches the descriptor; a failure there travels up as false
 * or an absent value. parseUnsigned and joinRoot work on text only.
 */
#include "platform/linux/ProcFiles.h"

#include "platform/NativePath.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::platform::linux_ {

bool readInto(const char* path, std::string& buf) {
    return readIntoAt(AT_FDCWD, path, buf);
}

bool readIntoAt(int dirFd, const char* path, std::string& buf) {
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    // buf keeps its earlier content when the open fails, so callers must go by the result, not by
    // an empty buffer.
    if (fd < 0) return false;
    buf.clear();
    size_t used = 0;
    bool ok = true;
    for (;;) {
        // Keeps room for at least one byte before each read, since a read of zero bytes would
        // return 0 and pass for the end of the file. After a first read of 100 bytes the buffer
        // grows to 4196.
        if (buf.size() < used + 4096) buf.resize(used + 4096);
        const ssize_t n = ::read(fd, buf.data() + used, buf.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // Drops the unused tail, or everything after a failed read, so that no partial text is left to
    // be parsed.
    buf.resize(ok ? used : 0);
    return ok;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    std::string buf;
    if (!readInto(path.c_str(), buf)) return std::nullopt;
    return buf;
}

std::optional<QString> readText(const QString& path) {
    const auto text = readSmallFile(path.toStdString());
    if (!text) return std::nullopt;
    return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
}

std::optional<QString> readTrimmedText(const QString& path) {
    auto text = readText(path);
    if (text) *text = text->trimmed();
    return text;
}

std::optional<qint64> readInteger(const QString& path) {
    const auto text = readTrimmedText(path);
    if (!text) return std::nullopt;
    bool ok = false;
    // The whole trimmed text must be the number: "12 kB" fails here, while parseUnsigned would
    // take the 12.
    const qint64 v = text->toLongLong(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

std::optional<quint64> readUnsigned(const QString& path) {
    const auto text = readTrimmedText(path);
    if (!text) return std::nullopt;
    bool ok = false;
    const quint64 v = text->toULongLong(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

std::optional<quint64> parseUnsigned(std::string_view text) {
    // The first character must be a digit, so a sign or leading blank gives no value; later the
    // first non-digit ends the number.
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    quint64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Checked without a division per digit: the sweep parses several numbers of every process.
        if (__builtin_mul_overflow(v, quint64(10), &v) ||
            __builtin_add_overflow(v, static_cast<quint64>(c - '0'), &v))
            return std::nullopt;
    }
    return v;
}

std::string joinRoot(const QString& root, std::string_view rel) {
    std::string r = root.toStdString();
    // A root of "/" becomes empty, so "/" with "/proc/stat" gives "/proc/stat". rel must bring its
    // own leading slash.
    while (!r.empty() && r.back() == '/')
        r.pop_back();
    r.append(rel);
    return r;
}

} // namespace kestrova::platform::linux_
