/*
 * Converts the list of transcript folders to its stored JSON and back, and resolves a leading
 * tilde in a path. The raw format strings join the two directions: encoding writes them and
 * decoding looks them up again. Decoding is all or nothing, so a caller gets the complete list or
 * nullopt, never a shortened one.
 */
#include "aiusage/TranscriptSource.h"

#include "aiusage/RecordCoding.h"
#include "core/StateFileRead.h"

#include <QDir>

namespace kestrova::aiusage {

namespace transcript_format {

// These strings are written into the stored list, so changing one makes lists that already hold it
// fail to decode.
QString rawValue(TranscriptFormat format) {
    switch (format) {
    case TranscriptFormat::claudeCode:
        return QStringLiteral("claudeCode");
    case TranscriptFormat::generic:
        return QStringLiteral("generic");
    case TranscriptFormat::automatic:
        return QStringLiteral("auto");
    }
    return {};
}

// Searches through rawValue, so each spelling exists in one place. The match is exact: "Auto"
// gives nullopt, and decodeList then refuses the whole list.
std::optional<TranscriptFormat> fromRawValue(const QString& text) {
    for (TranscriptFormat format : allCases)
        if (rawValue(format) == text) return format;
    return std::nullopt;
}

QString displayName(TranscriptFormat format) {
    switch (format) {
    case TranscriptFormat::claudeCode:
        return QStringLiteral("Claude Code (JSONL)");
    case TranscriptFormat::generic:
        return QStringLiteral("Generic JSONL");
    case TranscriptFormat::automatic:
        return QStringLiteral("Detect automatically");
    }
    return {};
}

} // namespace transcript_format

const QUuid TranscriptSource::builtInId{QStringLiteral("00000000-0000-0000-0000-00000000C1A0")};

TranscriptSource TranscriptSource::builtIn() {
    return {builtInId,
            QStringLiteral("Claude Code"),
            QDir::homePath() + QStringLiteral("/.claude/projects"),
            TranscriptFormat::claudeCode,
            true,
            true};
}

std::optional<QList<TranscriptSource>> TranscriptSource::decodeList(const QByteArray& json) {
    // A failed parse becomes a JSON null, which is no array, so both cases leave by the next line.
    // An empty array is valid and gives an empty list.
    const auto doc = core::parseStateJson(json).value_or(nlohmann::json());
    if (!doc.is_array()) return std::nullopt;
    QList<TranscriptSource> out;
    for (const auto& item : doc) {
        if (!item.is_object()) return std::nullopt;
        const auto id = coding::uuid(item, "id");
        const auto name = coding::text(item, "name");
        const auto path = coding::text(item, "path");
        const auto formatText = coding::text(item, "format");
        const auto format = formatText ? transcript_format::fromRawValue(*formatText) : std::nullopt;
        const auto enabled = coding::boolean(item, "isEnabled");
        const auto builtIn = coding::boolean(item, "isBuiltIn");
        if (!id || !name || !path || !format || !enabled || !builtIn) return std::nullopt;
        out.append({*id, *name, *path, *format, *enabled, *builtIn});
    }
    return out;
}

QByteArray TranscriptSource::encodeList(const QList<TranscriptSource>& sources) {
    auto doc = nlohmann::json::array();
    for (const auto& s : sources)
        doc.push_back({{"id", coding::uuidText(s.id)},
                       {"name", s.name.toStdString()},
                       {"path", s.path.toStdString()},
                       {"format", transcript_format::rawValue(s.format).toStdString()},
                       {"isEnabled", s.isEnabled},
                       {"isBuiltIn", s.isBuiltIn}});
    // The replace handler puts U+FFFD in place of bytes that are not UTF-8, where the default
    // handler would throw.
    return QByteArray::fromStdString(doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString expandTilde(const QString& path) {
    if (path == QLatin1String("~")) return QDir::homePath();
    // Dropping only the tilde keeps the slash: with home "/home/u", "~/logs" becomes
    // "/home/u/logs". "~other/logs" stays as it is.
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace kestrova::aiusage
