#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova::platform {

// One read of a file that the user or another program can replace: a state file, a journal, a desktop
// entry. Anything but a regular file (a FIFO, a device, a folder, a link to one of them) is refused
// without being opened, so nothing waits for a writer or pours out endless bytes, and nothing past the
// cap is read. A link to a regular file is read as that file.
struct RegularFileRead {
    enum class Outcome { read, absent, notRegular, tooLarge, failed };
    Outcome outcome = Outcome::absent;
    QByteArray bytes;  // the whole file when read
    qint64 size = 0;   // the file's size when known
    int error = 0;     // the system's error number when failed
    unsigned mode = 0; // the file's type bits when refused as not regular

    bool ok() const { return outcome == Outcome::read; }
    // Why the file was not read, for a journal line ("it is a named pipe, not a file").
    QString reason() const;
};

// `path` is a path as NativePath carries it. `maxBytes` refuses a larger file whole (tooLarge).
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

// The last `window` bytes (all of a shorter file) of the regular file at `path`, refused as readRegularFile
// refuses; `size` is the whole file's.
RegularFileRead readRegularFileTail(const QString& path, qint64 window);

// Opens a journal to append to it, created when missing (0644). Anything but a regular file is refused
// (−1) without waiting, the way readRegularFile refuses it; `refused` says why. The caller closes the
// descriptor.
int openRegularForAppend(const QString& path, RegularFileRead& refused);

// The same judgement without reading: what is at `path` (following links), as readRegularFile would
// find it before reading; `read` stands for "a regular file within the cap" ; absent when nothing is there).
RegularFileRead checkRegularFile(const QString& path, qint64 maxBytes);

// Renames `from` to `to` unless `to` exists (a dangling link included); never falls back to copying,
// which would open what may be a FIFO. Returns 0, or the system's error number.
int renameWithoutReplacing(const QString& from, const QString& to);

} // namespace kestrova::platform
