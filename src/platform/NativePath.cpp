/*
 * Converts file names between raw bytes and text without losing any byte. Decoding tries the whole
 * name first and goes sequence by sequence only when that fails; encoding reverses it, while the
 * display form is one-way and must not go back to a system call.
 */
#include "platform/NativePath.h"

namespace kestrova::platform {
namespace {

constexpr char16_t escapeBase = 0xF700;

bool isEscape(QChar c) {
    return c.unicode() >= escapeBase + 0x80 && c.unicode() <= escapeBase + 0xFF;
}

bool holdsEscape(const QString& s) {
    for (const QChar c : s)
        if (isEscape(c)) return true;
    return false;
}

// The length of the UTF-8 sequence a lead byte opens; 0 for a byte that opens none.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

QString pathFromNative(const QByteArray& bytes) {
    const QString plain = QString::fromUtf8(bytes);
    // A valid name holding U+F780 (EF 9E 80) also takes the slow path and becomes U+F7EF U+F79E
    // U+F780.
    if (plain.toUtf8() == bytes && !holdsEscape(plain)) return plain;
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int n = sequenceLength(lead);
        if (n == 1) {
            out += QChar(lead);
            ++i;
            continue;
        }
        if (n > 0 && i + n <= bytes.size()) {
            // Decoding and encoding again refuses overlong forms, surrogates and bad continuations.
            const QByteArray one = bytes.mid(i, n);
            const QString decoded = QString::fromUtf8(one);
            if (decoded.toUtf8() == one && !holdsEscape(decoded)) {
                out += decoded;
                i += n;
                continue;
            }
        }
        // Consumes one byte only, so a valid character right after a bad lead survives: a final E9
        // becomes U+F7E9. ASCII was handled above, so the result stays within isEscape's range.
        out += QChar(char16_t(escapeBase + lead));
        ++i;
    }
    return out;
}

QByteArray nativePath(const QString& path) {
    if (!holdsEscape(path)) return path.toUtf8();
    QByteArray out;
    out.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscape(path[i])) continue;
        // Encodes the text between escapes as one run, which keeps surrogate pairs together.
        out += QStringView(path).sliced(runStart, i - runStart).toUtf8();
        out += char(path[i].unicode() - escapeBase);
        runStart = i + 1;
    }
    out += QStringView(path).sliced(runStart).toUtf8();
    return out;
}

QString displayPath(QString path) {
    for (QChar& c : path)
        if (isEscape(c)) c = QChar::ReplacementCharacter;
    return path;
}

} // namespace kestrova::platform
