/*
 * Answers the controller's structure call from sysfs files. Opening walks the key numbers once and
 * builds a map from key name to number; a later call looks its key up there, writes the number to
 * the selection file and reads the attribute files, which then describe that key. The selection is
 * one state shared by all callers, so selecting and reading happen under one mutex. A call before
 * a successful open finds an empty map and treats its key as missing.
 */
#include "platform/linux/ApplesmcTransport.h"

#include "platform/linux/ProcFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrova::platform::linux_ {
namespace {

constexpr std::uint32_t kSelector = 2;
constexpr std::uint8_t kReadKeyInfo = 9;
constexpr std::uint8_t kReadBytes = 5;
constexpr std::uint8_t kKeyNotFound = 0x84; // the controller's result for a key it lacks

// Callers clear errno first, so a helper that fails without setting it yields -EIO instead of a
// stale code or 0, which would read as success.
std::int32_t lastError() { return errno ? -errno : -EIO; }

void putNative(SmcTransport::Block& block, size_t offset, std::uint32_t value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// Packs four characters, the first one highest, and pads short text with spaces: "ui8" becomes
// 0x75693820.
std::uint32_t fourCC(const std::string& text) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
    return v;
}

std::string withoutNewline(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\0')) s.pop_back();
    return s;
}

} // namespace

ApplesmcTransport::ApplesmcTransport(QString root)
    : device_(joinRoot(root, "/sys/devices/platform/applesmc.768")) {}

SmcTransport::Opened ApplesmcTransport::open() {
    if (::access(device_.c_str(), F_OK) != 0) return {false, 0};
    std::lock_guard lock(mutex_);
    if (indexed_) return {true, 0};
    errno = 0;
    const auto count = readSmallFile(device_ + "/key_count");
    // The first field says that the device exists, so failures from here on keep it true and carry
    // a negative code.
    if (!count) return {true, lastError()};
    const auto n = parseUnsigned(*count);
    if (!n) return {true, -EIO};
    QHash<QString, int> index;
    // A bad count cannot stretch the loop past 4096 selections.
    for (quint64 i = 0; i < std::min<quint64>(*n, 4096); ++i) {
        errno = 0;
        if (!selectIndex(static_cast<int>(i))) return {true, lastError()};
        const auto name = readSmallFile(selected_ + "/key_at_index_name");
        if (!name) return {true, lastError()};
        index.insert(QString::fromLatin1(withoutNewline(*name)), static_cast<int>(i));
    }
    // Stored only after the whole walk succeeded, so a failed open leaves no partial map and the
    // next open starts over.
    indexByKey_ = std::move(index);
    indexed_ = true;
    return {true, 0};
}

bool ApplesmcTransport::selectIndex(int index) {
    selected_ = device_;
    const std::string path = device_ + "/key_at_index";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string text = std::to_string(index);
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Returns 0 with the key selected, 1 for a key that is not in the map, or a negative error when
// selecting fails.
std::int32_t ApplesmcTransport::keyIndex(const QString& key, int& index) {
    const auto it = indexByKey_.constFind(key);
    if (it == indexByKey_.cend()) return 1;
    index = *it;
    errno = 0;
    return selectIndex(index) ? 0 : lastError();
}

std::int32_t ApplesmcTransport::call(std::uint32_t selector, const Block& input, Block& output) {
    output.fill(0);
    if (selector != kSelector) return -EINVAL;
    std::uint32_t code = 0;
    std::memcpy(&code, input.data(), sizeof code);
    const char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    const QString key = QString::fromLatin1(chars, 4);

    std::lock_guard lock(mutex_);
    int index = 0;
    const std::int32_t found = keyIndex(key, index);
    if (found < 0) return found;
    const std::uint8_t command = input[42];
    if (command == kReadKeyInfo) {
        if (found > 0) {
            output[40] = kKeyNotFound;
            return 0;
        }
        errno = 0;
        const auto type = readSmallFile(selected_ + "/key_at_index_type");
        const auto length = readSmallFile(selected_ + "/key_at_index_data_length");
        if (!type || !length) return lastError();
        const auto size = parseUnsigned(*length);
        // The size field is 32 bits wide, so a larger length is an error rather than being cut.
        if (!size || *size > 0xFFFFFFFFu) return -EIO;
        putNative(output, 28, static_cast<std::uint32_t>(*size));
        putNative(output, 32, fourCC(withoutNewline(*type)));
        return 0;
    }
    if (command == kReadBytes) {
        if (found > 0) {
            output[40] = kKeyNotFound;
            return 0;
        }
        errno = 0;
        const auto data = readSmallFile(selected_ + "/key_at_index_data");
        if (!data) return lastError();
        std::uint32_t wanted = 0;
        std::memcpy(&wanted, input.data() + 28, sizeof wanted);
        // Bounded by what the file held, by the caller's wanted size and by the 32-byte limit: 4
        // held and 2 wanted copies 2.
        const size_t n = std::min<size_t>({data->size(), wanted, 32});
        std::memcpy(output.data() + 48, data->data(), n);
        return 0;
    }
    return -EINVAL;
}

QString ApplesmcTransport::errorText(std::int32_t code) const {
    if (code == kIOReturnError) return QStringLiteral("general error");
    // The thread-safe form: polls run on pool threads.
    const char* text = ::strerrordesc_np(code < 0 ? -code : code);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("error %1").arg(code);
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<SmcTransport> SmcTransport::makeDefault() { return std::make_shared<linux_::ApplesmcTransport>(); }
} // namespace kestrova::platform
