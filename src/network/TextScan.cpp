/*
 * Strict number parsing and blank trimming over string views, without copying text. The signed and
 * unsigned readers strip one optional sign and share digits(), which rejects a value before it can
 * overflow. Callers trim first, since a blank inside a number's text makes it absent.
 */
#include "network/TextScan.h"

#include <limits>

namespace kestrova::network::text_scan {

namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The value of an unsigned run of ASCII digits; absent when empty, not all digits or above `limit`.
std::optional<quint64> digits(QStringView text, quint64 limit) {
    if (text.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c)) return std::nullopt;
        const quint64 d = static_cast<quint64>(c.unicode() - u'0');
        // Checks before multiplying. With limit 2147483647 and value 214748364, a next digit of 7
        // passes and 8 fails. The limit must be at least 9, or limit - d would wrap.
        if (value > (limit - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

template <class Int> std::optional<Int> signedValue(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    const quint64 max = static_cast<quint64>(std::numeric_limits<Int>::max());
    // A negative number may reach one further than a positive one: -2147483648 fits 32 bits,
    // 2147483648 does not.
    const auto magnitude = digits(text, negative ? max + 1 : max);
    if (!magnitude) return std::nullopt;
    if (!negative) return static_cast<Int>(*magnitude);
    // This magnitude has no positive counterpart in Int, so it cannot be cast and then negated
    // like the others.
    if (*magnitude == max + 1) return std::numeric_limits<Int>::min();
    return static_cast<Int>(-static_cast<Int>(*magnitude));
}
} // namespace

QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

std::optional<qint64> signedInteger(QStringView text) { return signedValue<qint64>(text); }
std::optional<qint32> signedInteger32(QStringView text) { return signedValue<qint32>(text); }

// Accepts "+5" as 5 and "-0" as 0, but "-5" is absent rather than wrapped to a huge count.
std::optional<quint64> unsignedCounter(QStringView text) {
    if (text.startsWith(QLatin1Char('+'))) return digits(text.mid(1), std::numeric_limits<quint64>::max());
    if (text.startsWith(QLatin1Char('-'))) {
        const auto value = digits(text.mid(1), std::numeric_limits<quint64>::max());
        if (value && *value == 0) return 0;
        return std::nullopt;
    }
    return digits(text, std::numeric_limits<quint64>::max());
}

} // namespace kestrova::network::text_scan
