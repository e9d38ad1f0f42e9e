#pragma once

// Small helpers for reading kernel text files: they are read whole with one read(2) where possible,
// because /proc files are generated on each read and may change between partial reads.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::platform::linux_ {

// The whole file, or absent when it cannot be opened or read.
std::optional<std::string> readSmallFile(const std::string& path);

// The whole file as UTF-8 text; absent when it cannot be opened or read.
std::optional<QString> readText(const QString& path);
// The same with the blanks and line end around it removed: one sysfs or cgroup value.
std::optional<QString> readTrimmedText(const QString& path);
// A file that holds one decimal number, blanks and a line end around it allowed; absent when it cannot be
// read or holds no number that fits.
std::optional<qint64> readInteger(const QString& path);
std::optional<quint64> readUnsigned(const QString& path);

// Reads into buf (reused across calls so a sweep does not allocate per file); false on failure.
bool readInto(const char* path, std::string& buf);
// The same, with a relative path taken from the open directory dirFd.
bool readIntoAt(int dirFd, const char* path, std::string& buf);

// Parses an unsigned decimal number at the start of text; absent on no digits or overflow.
std::optional<quint64> parseUnsigned(std::string_view text);

// Splits at runs of spaces and tabs.
template <class F> void forEachField(std::string_view line, F&& f) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i && !f(line.substr(i, j - i))) return;
        i = j;
    }
}

std::string joinRoot(const QString& root, std::string_view rel);

} // namespace kestrova::platform::linux_
