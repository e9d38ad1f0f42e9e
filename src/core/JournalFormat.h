#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace kestrova::core {

// Journal levels as stored: 0 info, 1 warning, 2 error, 3 fatal.
enum class JournalLevel : int { info = 0, warning = 1, error = 2, fatal = 3 };

// The name printed for a level; any value outside 0–3 prints as "info".
QString journalLevelName(int level);

// One journal line without its line feed: "<ISO-8601 UTC, whole seconds>Z [<level>] <category>: <message>",
// where the message has CR → " " then LF → " ⏎ ", and is cut to 600 user-perceived characters plus "…".
QString formatJournalLine(const QDateTime& date, int level, const QString& category, const QString& message);

// The newest whole lines of `text` that fit `budgetBytes` of UTF-8 (empty lines dropped), joined by line
// feeds with one trailing line feed; `text` itself when it already fits.
QString trimOldestLines(const QString& text, std::int64_t budgetBytes);

} // namespace kestrova::core
