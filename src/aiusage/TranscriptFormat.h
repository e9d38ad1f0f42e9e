#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrova::aiusage {

// The transcript dialect of a folder.
enum class TranscriptFormat { claudeCode, generic, automatic };

namespace transcript_format {
inline const QList<TranscriptFormat> allCases{TranscriptFormat::claudeCode, TranscriptFormat::generic,
                                              TranscriptFormat::automatic};
QString rawValue(TranscriptFormat format);
// Exact, case-sensitive match of a raw value.
std::optional<TranscriptFormat> fromRawValue(const QString& text);
QString displayName(TranscriptFormat format);
} // namespace transcript_format

} // namespace kestrova::aiusage
