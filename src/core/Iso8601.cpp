/*
 * Converts between date-time text and QDateTime in UTC. parseIso8601 reads each field at its fixed
 * column through the bounds-checked helpers digits() and at(), then walks the optional fraction
 * and the zone with a moving position that must end exactly at the end of the text. Both format
 * functions share formatUtc, which differs between them only in whether milliseconds are printed.
 */
#include "core/Iso8601.h"

#include <QTimeZone>

namespace kestrova::core {
namespace {

// Reads exactly `count` ASCII digits at `pos` (QChar::isDigit would also take other scripts' digits).
std::optional<int> digits(QStringView text, qsizetype pos, int count) {
    // Fails rather than reading past the end, so the parser needs no length check of its own.
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool at(QStringView text, qsizetype pos, char16_t c) {
    return pos < text.size() && text[pos].unicode() == c;
}

// Rounds toward negative infinity, where plain division rounds toward zero: -1500 / 1000 is -1,
// and the remainder with differing signs takes it to -2.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

QString formatUtc(const QDateTime& time, bool milliseconds) {
    if (!time.isValid()) return {};
    const qint64 ms = time.toMSecsSinceEpoch();
    // Flooring keeps dates before 1970 in their own second: -1500 ms becomes -2000, not the later
    // -1000.
    const qint64 wholeMs = milliseconds ? ms : floorDiv(ms, 1000) * 1000;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(wholeMs, Qt::UTC);
    const QDate d = utc.date();
    const QTime t = utc.time();
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                                     t.minute(), t.second());
    if (milliseconds) text += QString::asprintf(".%03d", t.msec());
    return text + QLatin1Char('Z');
}

} // namespace

std::optional<QDateTime> parseIso8601(QStringView text) {
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    if (!year || !month || !day || !at(text, 4, u'-') || !at(text, 7, u'-')) return std::nullopt;
    if (!at(text, 10, u'T') && !at(text, 10, u't')) return std::nullopt;
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!hour || !minute || !second || !at(text, 13, u':') || !at(text, 16, u':')) return std::nullopt;
    // Four digits already cap the year at 9999; a leap second written as 60 is refused here.
    if (*year < 1 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    const QDate date(*year, *month, *day); // invalid for month 13, 31 April, 29 February 2027 …
    if (!date.isValid()) return std::nullopt;

    qsizetype pos = 19;
    int msec = 0;
    if (at(text, pos, u'.')) {
        ++pos;
        int count = 0;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
            // Digits after the third are consumed but not counted in, so ".1239" gives 123.
            if (count < 3) msec = msec * 10 + (text[pos].unicode() - u'0');
            ++count;
            ++pos;
        }
        if (count == 0) return std::nullopt;
        // Scales short fractions up to milliseconds: ".5" is read as 5, then becomes 500.
        for (int i = count; i < 3; ++i)
            msec *= 10;
    }

    int offsetSeconds = 0;
    if (at(text, pos, u'Z') || at(text, pos, u'z')) {
        ++pos;
    } else if (at(text, pos, u'+') || at(text, pos, u'-')) {
        const int sign = at(text, pos, u'-') ? -1 : 1;
        const auto oh = digits(text, pos + 1, 2);
        const auto om = digits(text, pos + 4, 2);
        if (!oh || !om || !at(text, pos + 3, u':') || *oh > 23 || *om > 59) return std::nullopt;
        // The sign covers hours and minutes alike: "-01:30" is -5400 seconds.
        offsetSeconds = sign * (*oh * 3600 + *om * 60);
        pos += 6;
    } else {
        return std::nullopt; // a time without a zone has no single meaning
    }
    if (pos != text.size()) return std::nullopt;

    // The written clock time is first taken as if it were UTC, then the offset is subtracted:
    // 12:00 at +05:30 becomes 06:30 UTC.
    const QDateTime local(date, QTime(*hour, *minute, *second, msec), Qt::UTC);
    return local.addSecs(-offsetSeconds);
}

QString formatIso8601(const QDateTime& time) {
    return formatUtc(time, false);
}

QString formatIso8601WithMilliseconds(const QDateTime& time) {
    return formatUtc(time, true);
}

} // namespace kestrova::core
