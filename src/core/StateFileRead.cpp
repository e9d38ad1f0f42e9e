/*
 * Loads JSON state files and keeps as much of a damaged one as it can. loadStateFile reads the
 * bytes, lets the store's decoder judge them, and then leaves the file, copies it aside or moves
 * it aside. The parse functions share parseLimited, which bounds nesting and retries with null in
 * place of numbers too large for a double. They differ in what they do with a value nested too
 * deep: the whole-document parsers refuse everything, while the member parser drops just the
 * top-level key that held it.
 */
#include "core/StateFileRead.h"

#include "core/MoveAside.h"
#include "platform/RegularFile.h"

#include <QSet>
#include <QStringList>
#include <cctype>
#include <charconv>

namespace kestrova::core {
namespace {

// Copies the text to `out` with every number that no double can hold (1e999) turned into null, and says
// whether any was. Without `out` it only looks, and stops at the first. A number too small to hold
// (1e-999) reads as zero, as the JSON reader itself takes it.
bool replaceOverflowingNumbers(const QByteArray& bytes, QByteArray* out) {
    // A small scanner that follows strings and numbers and leaves other syntax to the JSON parser.
    // {"a":1e999,"b":"1e999"} becomes {"a":null,"b":"1e999"}, since digits inside a string are
    // text.
    if (out) out->reserve(bytes.size());
    const auto keep = [out](const char* from, qsizetype count) {
        if (out) out->append(from, count);
    };
    bool replaced = false;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (inString) {
            // A backslash and the byte after it are taken as a pair, so an escaped quote does not
            // end the string.
            const qsizetype count = c == '\\' && i + 1 < bytes.size() ? 2 : 1;
            keep(bytes.constData() + i, count);
            if (c == '"') inString = false;
            i += count;
            continue;
        }
        if (c == '"') inString = true;
        if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) {
            keep(bytes.constData() + i, 1);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        // Takes the longest run of characters a number can contain, without checking their order.
        while (end < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == '.' ||
                bytes[end] == 'e' || bytes[end] == 'E' || bytes[end] == '+' || bytes[end] == '-'))
            ++end;
        const char* first = bytes.constData() + i;
        const char* last = bytes.constData() + end;
        double d = 0;
        const auto [parsedTo, error] = std::from_chars(first, last, d);
        const std::string_view number(first, static_cast<std::size_t>(last - first));
        // from_chars reports out of range for both 1e999 and 1e-999; the negative exponent marks
        // the small one, which stays as written.
        const bool tiny =
            number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
        // parsedTo must reach the end of the run, so malformed text such as 1e999-5 is kept for
        // the parser to refuse.
        if (parsedTo == last && error == std::errc::result_out_of_range && !tiny) {
            if (!out) return true;
            out->append("null");
            replaced = true;
        } else {
            keep(first, end - i);
        }
        i = end;
    }
    return replaced;
}

const QString tooDeepText = QStringLiteral("it is nested deeper than %1 levels").arg(maxStateJsonDepth);

// What a parse found beside the document.
struct ParseNotes {
    bool numbersReplaced = false;
    bool tooDeep = false;
    QSet<QString> deepKeys; // top-level members that held a value nested too deep
};

template <class Json> Json parseLimited(const QByteArray& bytes, ParseNotes& notes) {
    std::string topKey;
    const auto limit = [&](int depth, typename Json::parse_event_t event, Json& parsed) {
        using E = typename Json::parse_event_t;
        // Depth 1 means a key of the top-level object. It is remembered so that a value found too
        // deep further down can be traced to its member; under a top-level array it stays empty.
        if (depth == 1 && event == E::key && parsed.is_string()) topKey = parsed.template get<std::string>();
        // The top-level value starts at depth 0, so a container with 256 others around it is still
        // accepted and one with 257 is not.
        if (depth > maxStateJsonDepth && (event == E::object_start || event == E::array_start)) {
            notes.tooDeep = true;
            notes.deepKeys.insert(QString::fromStdString(topKey));
            return false; // the rest of this value is skipped, not built
        }
        return true;
    };
    const auto parse = [&](const QByteArray& text) {
        // The parse may run twice, so the notes describe the latest pass alone.
        notes.tooDeep = false;
        notes.deepKeys.clear();
        return Json::parse(text.constData(), text.constData() + text.size(), limit, false);
    };
    Json doc = parse(bytes);
    // The parser refuses a number that overflows just as it refuses bad syntax. The rewrite is
    // tried only after such a failure, which spares sound files the extra scan and copy; if it
    // replaced nothing, the text is simply not JSON.
    if (doc.is_discarded()) {
        QByteArray bounded;
        notes.numbersReplaced = replaceOverflowingNumbers(bytes, &bounded);
        if (notes.numbersReplaced) doc = parse(bounded);
    }
    return doc;
}

QString notJsonText(const QByteArray& bytes) {
    return bytes.trimmed().isEmpty() ? QStringLiteral("it is empty") : QStringLiteral("it is not valid JSON");
}

template <class Json>
std::optional<Json> parseWhole(const QByteArray& bytes, QString* reason, bool* damaged) {
    ParseNotes notes;
    Json doc = parseLimited<Json>(bytes, notes);
    // Set before the checks below, so the caller learns of replaced numbers even when nothing is
    // returned.
    if (damaged) *damaged = notes.numbersReplaced;
    // With no key to report, one value nested too deep costs the whole document, and that reason
    // comes before a syntax error.
    if (notes.tooDeep || doc.is_discarded()) {
        if (reason) *reason = notes.tooDeep ? tooDeepText : notJsonText(bytes);
        return std::nullopt;
    }
    return doc;
}

} // namespace

StateFileRead readStateFile(const QString& path, qint64 maxBytes) {
    using Outcome = platform::RegularFileRead::Outcome;
    platform::RegularFileRead file = platform::readRegularFile(path, maxBytes);
    StateFileRead out;
    switch (file.outcome) {
    case Outcome::read:
        out.status = StateFileRead::Status::read;
        out.bytes = std::move(file.bytes);
        break;
    case Outcome::absent:
        out.status = StateFileRead::Status::absent;
        break;
    // Everything other than a full read or an absent file ends here, with the reader's own reason.
    default:
        out.status = StateFileRead::Status::unreadable;
        out.reason = file.reason();
    }
    return out;
}

StateLoad loadStateFile(const QString& path, qint64 maxBytes, const QString& category,
                        const StateDecoder& decode) {
    StateLoad out;
    const StateFileRead file = readStateFile(path, maxBytes);
    // Nothing to keep aside; the default outcome is already absent.
    if (file.status == StateFileRead::Status::absent) return out;
    QString reason = file.reason;
    // Stays so when the file could not be read, which sends it to the move-aside branch below with
    // the reader's reason.
    Decoded decoded = Decoded::unreadable;
    if (file.status == StateFileRead::Status::read) {
        decoded = decode(file.bytes, reason);
        // A number that no double holds was lost even where the record had no use for it.
        const bool replaced = replaceOverflowingNumbers(file.bytes, nullptr);
        // Lowering whole to partly makes the branch below keep a copy that still has the original
        // number.
        if (replaced && decoded == Decoded::whole) decoded = Decoded::partly;
        if (reason.isEmpty() && decoded != Decoded::whole)
            reason = replaced ? QStringLiteral("it held a number too large for any value") : jsonTrouble(file.bytes);
    }
    switch (decoded) {
    case Decoded::whole:
        out.outcome = StateLoad::Outcome::read;
        break;
    case Decoded::partly:
        out.outcome = StateLoad::Outcome::partlyRead;
        // The copy is given the bytes already read, and the outcome is partlyRead even when no
        // copy could be kept.
        out.keptAside = copyAside(path, file.bytes, category, reason);
        break;
    case Decoded::unreadable:
        // Without a new place for the file it still lies at `path`, which is what stuck reports.
        out.keptAside = moveAside(path, category, reason);
        out.outcome = out.keptAside ? StateLoad::Outcome::setAside : StateLoad::Outcome::stuck;
        break;
    }
    return out;
}

std::optional<nlohmann::json> parseStateJson(const QByteArray& bytes, QString* reason, bool* damaged) {
    return parseWhole<nlohmann::json>(bytes, reason, damaged);
}

std::optional<nlohmann::ordered_json> parseStateOrderedJson(const QByteArray& bytes, QString* reason,
                                                            bool* damaged) {
    return parseWhole<nlohmann::ordered_json>(bytes, reason, damaged);
}

QString jsonTrouble(const QByteArray& bytes) {
    QString reason;
    // Parses again just to learn the reason. A bare 5 is valid JSON but no record; [1] passes that
    // test and gets the last message.
    const auto doc = parseStateJson(bytes, &reason);
    if (!doc) return reason;
    if (!doc->is_object() && !doc->is_array()) return QStringLiteral("its top level is not a record");
    return QStringLiteral("it does not hold the record as this version writes it");
}

std::optional<nlohmann::json> parseStateJsonMembers(const QByteArray& bytes, QStringList& dropped,
                                                    QString* reason) {
    ParseNotes notes;
    nlohmann::json doc = parseLimited<nlohmann::json>(bytes, notes);
    // A value too deep can be dropped by key only from an object, so any other top level is
    // refused here.
    if (doc.is_discarded() || (notes.tooDeep && !doc.is_object())) {
        if (reason) *reason = notes.tooDeep ? tooDeepText : notJsonText(bytes);
        return std::nullopt;
    }
    if (!doc.is_object()) {
        if (reason) *reason = QStringLiteral("its top level is not an object");
        return std::nullopt;
    }
    // The parse skipped just the part past the limit, leaving the member incomplete, so the whole
    // member goes. An entry reads "a" (it is nested deeper than 256 levels).
    for (const QString& key : notes.deepKeys) {
        doc.erase(key.toStdString());
        dropped.push_back(QStringLiteral("\"%1\" (%2)").arg(key, tooDeepText));
    }
    // Which member held the number is lost with it: that member now holds null, which reads as absent.
    if (notes.numbersReplaced) dropped.push_back(QStringLiteral("a number too large for any value"));
    return doc;
}

} // namespace kestrova::core
