#include "platform/linux/HwmonSensorSource.h"

#include "platform/linux/ProcFiles.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform::linux_ {
namespace {

using Numbered = std::vector<std::pair<quint64, std::string>>;

// The number of `name` when it is prefix, decimal digits, suffix.
std::optional<quint64> numberIn(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return parseUnsigned(digits);
}

// A directory held open, so its attributes are opened by name alone: the path to a chip (under
// /sys/class/hwmon, through a link into /sys/devices) is then walked once per poll, not once per file.
class Dir {
public:
    Dir(int at, const char* path) : fd_(::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Dir() {
        if (fd_ >= 0) ::close(fd_);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

// One listing of dir, sorted into the entries of each (prefix, suffix) pattern in numeric order
// (hwmon2 before hwmon10). The entries are read straight into a buffer on the stack, without the
// allocation and the stat that a directory stream adds.
template <size_t N>
std::array<Numbered, N> listNumbered(const Dir& dir,
                                     const std::array<std::pair<std::string_view, std::string_view>, N>& patterns) {
    std::array<Numbered, N> out;
    if (!dir) return out;
    alignas(dirent64) char buf[8192];
    ssize_t n;
    while ((n = ::getdents64(dir.fd(), buf, sizeof buf)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            const std::string_view name(e->d_name);
            for (size_t i = 0; i < N; ++i)
                if (const auto number = numberIn(name, patterns[i].first, patterns[i].second)) {
                    out[i].emplace_back(*number, std::string(name));
                    break;
                }
        }
    }
    for (auto& list : out) std::sort(list.begin(), list.end());
    return out;
}

Numbered numbered(const Dir& dir, std::string_view prefix) { return listNumbered<1>(dir, {{{prefix, {}}}})[0]; }

// A whole signed decimal number with at most a trailing newline; anything else is no reading.
std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 15) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const auto v = parseUnsigned(text);
    if (!v) return std::nullopt;
    return negative ? -static_cast<double>(*v) : static_cast<double>(*v);
}

// A sysfs attribute is at most one page and is produced whole by one read, so one read(2) suffices;
// the second read that a general reader makes to see the end would cost as much again.
bool readAttribute(const Dir& dir, const std::string& name, std::string& buf) {
    const int fd = ::openat(dir.fd(), name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char page[4096]; // read here, not into a string that would first be filled with zeros
    ssize_t n;
    do {
        n = ::read(fd, page, sizeof page);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    buf.assign(page, n > 0 ? static_cast<size_t>(n) : 0);
    return n >= 0;
}

std::optional<double> readNumber(const Dir& dir, const std::string& name, std::string& buf) {
    if (!readAttribute(dir, name, buf)) return std::nullopt;
    return parseNumber(buf);
}

// One line of driver text, without control characters, at most 64 characters.
QString readText(const Dir& dir, const std::string& name, std::string& buf) {
    if (!readAttribute(dir, name, buf)) return {};
    const auto end = buf.find('\n');
    QString text = QString::fromUtf8(buf.data(), static_cast<qsizetype>(std::min(end, buf.size())));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.trimmed().left(64);
}

bool exists(const Dir& dir, const char* name) { return ::faccessat(dir.fd(), name, F_OK, 0) == 0; }

} // namespace

SensorScan HwmonSensorSource::scan() {
    SensorScan scan;
    std::string buf;
    QHash<QString, int> seen;
    auto uniqueName = [&seen](QString name) {
        if (name.isEmpty()) name = QStringLiteral("hwmon");
        const int n = ++seen[name];
        return n == 1 ? name : name + QLatin1Char('#') + QString::number(n);
    };

    const Dir hwmon(AT_FDCWD, joinRoot(root_, "/sys/class/hwmon").c_str());
    for (const auto& [number, entry] : numbered(hwmon, "hwmon")) {
        scan.anySource = true;
        const Dir node(hwmon.fd(), entry.c_str()); // one that will not open reads as empty
        // Older drivers keep their attributes on the device rather than on the hwmon node.
        QString name = readText(node, "name", buf);
        std::optional<Dir> device;
        if (name.isEmpty() && exists(node, "device/name")) {
            device.emplace(node.fd(), "device");
            name = readText(*device, "name", buf);
        }
        const Dir& dir = device ? *device : node;
        const QString chip = uniqueName(name);
        const auto [temps, fans] = listNumbered<2>(dir, {{{"temp", "_input"}, {"fan", "_input"}}});
        for (const auto& [n, file] : temps) {
            const std::string base = "temp" + std::to_string(n);
            const auto milli = readNumber(dir, file, buf);
            if (!milli) continue;
            scan.temperatures.append({chip, QStringLiteral("temp") + QString::number(n),
                                      readText(dir, base + "_label", buf), *milli / 1000.0});
        }
        for (const auto& [n, file] : fans) {
            const std::string base = "fan" + std::to_string(n);
            scan.fans.append({chip, QStringLiteral("fan") + QString::number(n), readNumber(dir, file, buf),
                              readNumber(dir, base + "_min", buf), readNumber(dir, base + "_max", buf)});
        }
    }

    // The zones are read only where no chip gave a temperature (they repeat the chips' readings), and
    // listed only where they could be the one sign that sensors exist.
    if (!scan.temperatures.isEmpty()) return scan;
    const Dir thermal(AT_FDCWD, joinRoot(root_, "/sys/class/thermal").c_str());
    for (const auto& [n, entry] : numbered(thermal, "thermal_zone")) {
        scan.anySource = true;
        const Dir zone(thermal.fd(), entry.c_str());
        const auto milli = readNumber(zone, "temp", buf);
        if (!milli) continue;
        scan.temperatures.append(
            {uniqueName(readText(zone, "type", buf)), QStringLiteral("zone") + QString::number(n), {}, *milli / 1000.0});
    }
    return scan;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<SensorSource> SensorSource::makeDefault() { return std::make_shared<linux_::HwmonSensorSource>(); }
} // namespace kestrova::platform
