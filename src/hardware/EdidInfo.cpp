/*
 * Decodes raw EDID bytes into an EdidInfo, or into nothing when the base block is unusable.
 * parse() checks the header and checksum, reads the fixed fields and text descriptors, then scans
 * the extension blocks for HDR support. The helpers do no length checks, so parse() must confirm
 * that a whole block is present before calling them.
 */
#include "hardware/EdidInfo.h"

#include <algorithm>

namespace kestrova::hardware {
namespace {

constexpr int kBlock = 128;

bool sumsToZero(const unsigned char* block) {
    unsigned sum = 0;
    for (int i = 0; i < kBlock; ++i) sum += block[i];
    return (sum & 0xff) == 0;
}

// The text field holds 13 bytes and ends early at a newline; unprintable bytes become spaces, and
// the ends are trimmed.
QString descriptorText(const unsigned char* d) {
    QByteArray text(reinterpret_cast<const char*>(d + 5), 13);
    const int end = text.indexOf('\n');
    if (end >= 0) text.truncate(end);
    QString out;
    for (const char c : text) out.append(c >= 0x20 && c < 0x7f ? QChar::fromLatin1(c) : QChar(u' '));
    return out.trimmed();
}

bool ctaOffersPQ(const unsigned char* block) {
    const int dtdStart = block[2];
    if (dtdStart < 4 || dtdStart > kBlock - 1) return false;
    for (int i = 4; i < dtdStart;) {
        // The top three bits are the tag and the low five the payload length: 0xE3 is tag 7 with 3
        // bytes, so the next block starts 4 bytes on.
        const int tag = block[i] >> 5;
        const int length = block[i] & 0x1f;
        if (i + length >= dtdStart) break; // a block running into the timings is cut short
        // Extended tag 6: HDR static metadata; its first byte lists the transfer functions, bit 2 is PQ.
        if (tag == 7 && length >= 2 && block[i + 1] == 6 && (block[i + 2] & 0x04)) return true;
        i += 1 + length;
    }
    return false;
}

} // namespace

std::optional<EdidInfo> EdidInfo::parse(const QByteArray& bytes) {
    if (bytes.size() < kBlock) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    static const unsigned char header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    if (!std::equal(header, header + 8, b) || !sumsToZero(b)) return std::nullopt;
    EdidInfo info;
    const unsigned maker = (unsigned(b[8]) << 8) | b[9];
    // Five bits per letter, 1 for A: 0x0421 reads "AAA". A value outside 1 to 26 rejects the whole
    // EDID.
    for (int shift : {10, 5, 0}) {
        const unsigned letter = (maker >> shift) & 0x1f;
        if (letter < 1 || letter > 26) return std::nullopt;
        info.manufacturer.append(QChar(char16_t(u'A' + letter - 1)));
    }
    info.productCode = static_cast<quint16>(b[10] | (b[11] << 8));
    info.serialNumber = quint32(b[12]) | (quint32(b[13]) << 8) | (quint32(b[14]) << 16) | (quint32(b[15]) << 24);
    info.widthCm = b[21];
    info.heightCm = b[22];
    for (int offset : {54, 72, 90, 108}) {
        const unsigned char* d = b + offset;
        if (d[0] != 0 || d[1] != 0) continue; // a timing, not a descriptor
        if (d[3] == 0xfc && info.name.isEmpty()) info.name = descriptorText(d);
        else if (d[3] == 0xff && info.serialText.isEmpty()) info.serialText = descriptorText(d);
    }
    const int extensions = b[126];
    for (int e = 1; e <= extensions; ++e) {
        // The declared count may exceed the data: 256 bytes hold extension 1, but extension 2
        // would need 384.
        if (bytes.size() < (e + 1) * kBlock) break;
        const unsigned char* block = b + e * kBlock;
        // A damaged extension is skipped without losing what the base block gave.
        if (!sumsToZero(block)) continue;
        if (block[0] == 0x02 && ctaOffersPQ(block)) info.isHDR = true;
    }
    return info;
}

} // namespace kestrova::hardware
