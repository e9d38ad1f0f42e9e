/*
 * Answers questions about the host's identity, name, model, system version and uptime. The
 * file-based answers share one pattern: read a small file below the root, clean its text, and go
 * on to a fallback source when nothing usable is left. Nothing is cached, so each call reads
 * again. Uptime comes from the system clock and ignores the root.
 */
#include "platform/linux/LinuxHostInfo.h"

#include <QFile>
#include <QSysInfo>
#include <ctime>

namespace kestrova::platform::linux_ {
namespace {

// Reads at most 64 KiB, so an unexpectedly large file is cut off there. nullopt means that the
// file could not be opened; an empty file gives an empty array.
std::optional<QByteArray> readSmall(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(64 * 1024);
}

// Firmware strings end in a NUL (device tree) or a line feed (sysfs).
std::optional<QString> firmwareText(const QString& path) {
    auto bytes = readSmall(path);
    if (!bytes) return std::nullopt;
    if (const qsizetype nul = bytes->indexOf('\0'); nul >= 0) bytes->truncate(nul);
    const QString text = QString::fromUtf8(*bytes).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Accepts exactly 32 hex digits in either case, after trimming the line feed, and returns them as
// 16 raw bytes.
std::optional<QByteArray> machineIdBytes(const QByteArray& contents) {
    const QByteArray hex = contents.trimmed();
    if (hex.size() != 32) return std::nullopt;
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(hex);
    // An all-zero id is the "uninitialized" placeholder of an image not yet booted.
    if (bytes.count('\0') == bytes.size()) return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> envFileValue(const QByteArray& contents, const QByteArray& key) {
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // Including the '=' in the match keeps a longer key with the same beginning from matching.
        // The first matching line decides, even when its value is empty.
        if (!line.startsWith(key + '=')) continue;
        const QByteArray raw = line.mid(key.size() + 1);
        QByteArray value;
        if (raw.startsWith('"')) {
            for (qsizetype i = 1; i < raw.size() && raw[i] != '"'; ++i) {
                // The backslash is dropped and the next byte is taken as it is, so an escaped
                // quote does not end the value: "a\"b" yields a"b. A missing closing quote takes
                // the rest of the line.
                if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
                value += raw[i];
            }
        } else if (raw.startsWith('\'')) {
            // Backslashes mean nothing here. For 'abc' the closing quote is at 4, so 3 bytes are
            // taken; without one, -1 takes the rest.
            const qsizetype end = raw.indexOf('\'', 1);
            value = raw.mid(1, end < 0 ? -1 : end - 1);
        } else {
            value = raw;
        }
        const QString text = QString::fromUtf8(value).trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

std::optional<QByteArray> LinuxHostInfo::machineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        // A file that opens but holds no valid id does not end the search; the second path is
        // tried as well.
        if (const auto contents = readSmall(root_ + QLatin1String(path)))
            if (auto id = machineIdBytes(*contents)) return id;
    }
    return std::nullopt;
}

std::optional<QString> LinuxHostInfo::computerName() {
    if (const auto info = readSmall(root_ + QStringLiteral("/etc/machine-info")))
        if (auto pretty = envFileValue(*info, "PRETTY_HOSTNAME")) return pretty;
    return firmwareText(root_ + QStringLiteral("/proc/sys/kernel/hostname"));
}

std::optional<QString> LinuxHostInfo::model() {
    if (auto dmi = firmwareText(root_ + QStringLiteral("/sys/class/dmi/id/product_name"))) return dmi;
    return firmwareText(root_ + QStringLiteral("/proc/device-tree/model"));
}

QString LinuxHostInfo::systemVersion() {
    if (const auto release = readSmall(root_ + QStringLiteral("/etc/os-release")))
        if (auto pretty = envFileValue(*release, "PRETTY_NAME")) return *pretty;
    // Under another root the answer must not come from the running system, which Qt would describe
    // below.
    if (root_ != QStringLiteral("/")) return QStringLiteral("Linux");
    // Qt reads os-release (and /usr/lib/os-release) too; where it has nothing it falls back on the kernel
    // name and release, and the kernel release stays private (it tells a peer which holes are unpatched).
    QString name = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    // A name of "Linux 6.1.0" with kernel "6.1.0" becomes "Linux".
    if (!kernel.isEmpty() && name.endsWith(kernel)) name = name.chopped(kernel.size()).trimmed();
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

std::optional<double> LinuxHostInfo::uptimeSeconds() {
    timespec now{};
    // This clock also counts time spent suspended and is not moved by changes to the wall clock.
    // 12 s and 500000000 ns give 12.5.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<HostInfo> HostInfo::makeDefault() { return std::make_shared<linux_::LinuxHostInfo>(); }
} // namespace kestrova::platform
