/*
 * Reads keys of the system management controller through a transport that exchanges fixed-size
 * blocks. A read first asks for a key's size and type, then for its bytes, and decode() turns
 * those into a number by the type text. Failures of the connection or of a call leave as SMCError,
 * while a value that cannot be decoded is merely absent. The fan functions are built on these
 * reads, with the fan count read before the keys of each fan.
 */
#include "hardware/AppleSMC.h"

#include <cstring>

namespace kestrova::hardware {
namespace {

constexpr std::uint32_t kSelector = 2;
constexpr std::uint8_t kReadKeyInfo = 9;
constexpr std::uint8_t kReadBytes = 5;

// Copying with memcpy avoids an unaligned or wrongly typed access into the byte block. The field
// keeps the machine's own byte order, unlike the big-endian values that bigEndian16() reads.
std::uint32_t nativeAt(const platform::SmcTransport::Block& block, size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, block.data() + offset, sizeof v);
    return v;
}

void putNative(platform::SmcTransport::Block& block, size_t offset, std::uint32_t value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

std::uint16_t bigEndian16(const QByteArray& bytes) {
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[0]) << 8) | static_cast<std::uint8_t>(bytes[1]));
}

} // namespace

AppleSMC::AppleSMC(platform::SmcTransport& transport) : transport_(transport) {
    const auto opened = transport_.open();
    // Throwing from here means the destructor never runs, so close() is called only for a
    // connection that did open.
    if (!opened.serviceFound) throw SMCError::serviceNotFound();
    if (opened.code != 0) throw SMCError::openFailed(opened.code, transport_.errorText(opened.code));
    connected_ = true;
}

AppleSMC::~AppleSMC() {
    if (connected_) transport_.close();
}

std::uint32_t AppleSMC::keyCode(const QString& key) {
    const QByteArray bytes = key.toUtf8();
    // The length is counted in UTF-8 bytes, so four characters with an accented one among them are
    // refused. "FNum" becomes 0x464E756D, first character highest.
    if (bytes.size() != 4) throw SMCError::invalidKey(key);
    std::uint32_t v = 0;
    for (char c : bytes) v = (v << 8) | static_cast<std::uint8_t>(c);
    return v;
}

SMCKeyInfo AppleSMC::keyInfo(const QString& key) {
    platform::SmcTransport::Block input{}, output{};
    putNative(input, 0, keyCode(key));
    input[42] = kReadKeyInfo;
    const std::int32_t code = transport_.call(kSelector, input, output);
    if (code != 0) throw SMCError::callFailed(code, kSelector, kReadKeyInfo, key, transport_.errorText(code));
    // The driver call can succeed while the reply itself reports a failure in these two bytes.
    // Without this test the size and type below would be taken from a failed reply.
    if (output[40] != 0 || output[41] != 0)
        throw SMCError::callFailed(platform::kIOReturnError, kSelector, kReadKeyInfo, key,
                                   transport_.errorText(platform::kIOReturnError));
    return {nativeAt(output, 28), nativeAt(output, 32), output[36]};
}

SMCRawValue AppleSMC::readBytes(const QString& key, std::optional<SMCKeyInfo> info) {
    // A caller that already holds the key's information can pass it in and save the first of the
    // two driver calls.
    const SMCKeyInfo known = info ? *info : keyInfo(key);
    platform::SmcTransport::Block input{}, output{};
    putNative(input, 0, keyCode(key));
    putNative(input, 28, known.dataSize);
    input[42] = kReadBytes;
    const std::int32_t code = transport_.call(kSelector, input, output);
    if (code != 0) throw SMCError::callFailed(code, kSelector, kReadBytes, key, transport_.errorText(code));
    // Undoes the packing of keyCode(): 0x666C7420 becomes "flt ". The trailing space is part of
    // the name and decode() compares it too.
    const char type[4] = {char(known.dataType >> 24), char(known.dataType >> 16), char(known.dataType >> 8),
                          char(known.dataType)};
    // The copy stops after 32 bytes, whatever size the key reports; dataSize in the result still
    // holds the reported size.
    const auto taken = static_cast<qsizetype>(std::min<std::uint32_t>(known.dataSize, 32));
    return {key, known.dataSize, QString::fromUtf8(type, 4),
            QByteArray(reinterpret_cast<const char*>(output.data() + 48), taken)};
}

std::optional<double> AppleSMC::decode(const QString& type, const QByteArray& bytes) {
    // An empty ui8 counts as 0, whereas the wider types give nothing when bytes are lacking.
    if (type == QLatin1String("ui8 ")) return bytes.isEmpty() ? 0.0 : static_cast<std::uint8_t>(bytes[0]);
    if (type == QLatin1String("ui16")) {
        if (bytes.size() < 2) return std::nullopt;
        return bigEndian16(bytes);
    }
    if (type == QLatin1String("flt ")) {
        if (bytes.size() < 4) return std::nullopt;
        float f = 0;
        // This float is taken in the machine's byte order, while the two-byte types are
        // big-endian.
        std::memcpy(&f, bytes.constData(), sizeof f);
        return static_cast<double>(f);
    }
    if (type == QLatin1String("fpe2")) {
        if (bytes.size() < 2) return std::nullopt;
        // The lowest two bits are the fraction, so the raw number counts quarters: bytes 1F 40 are
        // 8000 and give 2000.
        return bigEndian16(bytes) * 0.25;
    }
    return std::nullopt;
}

std::optional<double> AppleSMC::readValue(const QString& key) {
    const SMCRawValue raw = readBytes(key);
    return decode(raw.dataType, raw.bytes);
}

std::uint8_t AppleSMC::fanCount() {
    const SMCRawValue raw = readBytes(QStringLiteral("FNum"));
    // A count of 0 is an error and not an empty list, so readFans() returns at least one fan or
    // throws.
    if (raw.bytes.isEmpty() || raw.bytes[0] == 0) throw SMCError::fanNotFound();
    return static_cast<std::uint8_t>(raw.bytes[0]);
}

QList<core::FanReading> AppleSMC::readFans() {
    const int count = fanCount();
    QList<core::FanReading> fans;
    for (int n = 0; n < count; ++n) {
        core::FanReading fan;
        fan.index = n;
        // A speed that cannot be decoded leaves its field absent, but an SMCError ends the whole
        // list. Each fan costs three reads of two calls, so two fans take 14 calls with the count
        // included.
        fan.actualRPM = readValue(QStringLiteral("F%1Ac").arg(n));
        fan.minRPM = readValue(QStringLiteral("F%1Mn").arg(n));
        fan.maxRPM = readValue(QStringLiteral("F%1Mx").arg(n));
        fans.append(fan);
    }
    return fans;
}

} // namespace kestrova::hardware
