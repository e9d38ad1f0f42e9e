/*
 * Builds single journal lines and trims a journal text to a byte budget. formatJournalLine takes
 * the line breaks out of the message, which is what lets trimOldestLines treat each line feed as
 * the end of an entry.
 */
#include "core/JournalFormat.h"

#include "core/Iso8601.h"

#include <QTextBoundaryFinder>

namespace kestrova::core {
namespace {

constexpr int messageLimit = 600;

// Cuts at grapheme boundaries so a combined character or an emoji sequence is never split.
QString cutToCharacters(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (finder.toNextBoundary() != -1) {
        // Only a boundary beyond the limit triggers the cut, so text of exactly `limit` characters
        // comes back unchanged; the ellipsis is added on top of the limit.
        if (++count > limit) return text.left(position) + QChar(0x2026);
        position = finder.position();
    }
    return text;
}

} // namespace

QString journalLevelName(int level) {
    switch (level) {
    case 1:
        return QStringLiteral("warning");
    case 2:
        return QStringLiteral("error");
    case 3:
        return QStringLiteral("fatal");
    default:
        return QStringLiteral("info");
    }
}

// Line breaks are replaced before the cut, so each line feed uses three of the message's
// characters. The category is inserted as it is and must hold no line breaks.
QString formatJournalLine(const QDateTime& date, int level, const QString& category, const QString& message) {
    QString body = message;
    body.replace(QChar('\r'), QChar(' '));
    body.replace(QChar('\n'), QStringLiteral(" \u23CE "));
    return formatIso8601(date) + QStringLiteral(" [") + journalLevelName(level) + QStringLiteral("] ") +
           category + QStringLiteral(": ") + cutToCharacters(body, messageLimit);
}

QString trimOldestLines(const QString& text, std::int64_t budgetBytes) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= budgetBytes) return text;
    QList<QByteArray> lines = utf8.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.isEmpty(); });
    std::int64_t running = utf8.size();
    qsizetype first = 0;
    while (running > budgetBytes && first < lines.size()) {
        // The extra byte is the line feed: with "a\nb\nc\n" and a budget of 4, dropping "a" takes
        // 6 to 4 and leaves "b\nc\n".
        running -= lines[first].size() + 1;
        ++first;
    }
    QByteArray kept;
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (i > first) kept += '\n';
        kept += lines[i];
    }
    kept += '\n';
    return QString::fromUtf8(kept);
}

} // namespace kestrova::core
