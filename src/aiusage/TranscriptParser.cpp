#include "aiusage/TranscriptParser.h"

#include "aiusage/Saturating.h"
#include "core/Iso8601.h"

#include <QHash>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <simdjson.h>
#include <string>
#include <unordered_map>

namespace kestrova::aiusage {

namespace od = simdjson::ondemand;

namespace {

// A count is a non-negative integral JSON number that fits a signed 64-bit integer; anything else is
// absent, so no cast is ever out of range and a hostile line cannot make a tally negative.
std::optional<std::int64_t> countOf(od::value value) {
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::number) return std::nullopt;
    od::number number;
    if (value.get_number().get(number)) return std::nullopt; // beyond 64 bits
    switch (number.get_number_type()) {
    case od::number_type::signed_integer: {
        const std::int64_t v = number.get_int64();
        return v >= 0 ? std::optional(v) : std::nullopt;
    }
    case od::number_type::unsigned_integer:
        return std::nullopt; // above 2^63 - 1
    case od::number_type::floating_point_number: {
        const double d = number.get_double();
        if (!(d >= 0 && d < 9223372036854775808.0) || std::trunc(d) != d) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    }
    return std::nullopt;
}

std::optional<double> numberOf(od::value value) {
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::number) return std::nullopt;
    od::number number;
    if (value.get_number().get(number)) return std::nullopt;
    switch (number.get_number_type()) {
    case od::number_type::signed_integer:
        return static_cast<double>(number.get_int64());
    case od::number_type::unsigned_integer:
        return static_cast<double>(number.get_uint64());
    case od::number_type::floating_point_number:
        return number.get_double();
    }
    return std::nullopt;
}

std::optional<QString> textOf(od::value value) {
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::string) return std::nullopt;
    std::string_view text;
    if (value.get_string().get(text)) return std::nullopt;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The text as the parser unescaped it; valid until the next line is parsed.
std::optional<std::string_view> viewAt(od::object& object, const char* key) {
    od::value value;
    if (object.find_field_unordered(key).get(value)) return std::nullopt;
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::string) return std::nullopt;
    std::string_view text;
    if (value.get_string().get(text)) return std::nullopt;
    return text;
}

QString textFrom(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<od::object> objectOf(od::object& parent, const char* key) {
    od::value value;
    if (parent.find_field_unordered(key).get(value)) return std::nullopt;
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::object) return std::nullopt;
    od::object object;
    if (value.get_object().get(object)) return std::nullopt;
    return object;
}

std::optional<std::int64_t> countAt(od::object& object, const char* key) {
    od::value value;
    if (object.find_field_unordered(key).get(value)) return std::nullopt;
    return countOf(value);
}

std::optional<QString> textAt(od::object& object, const char* key) {
    od::value value;
    if (object.find_field_unordered(key).get(value)) return std::nullopt;
    return textOf(value);
}

std::int64_t firstInt(od::object& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (const auto count = countAt(object, key)) return *count;
    return 0;
}

std::optional<QString> firstString(od::object& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto text = textAt(object, key); text && !text->isEmpty()) return text;
    return std::nullopt;
}

std::optional<QDateTime> parseTimestampText(const QString& text) {
    return core::parseIso8601(text);
}

// Seconds since 1970, or milliseconds when beyond 2200-01-01.
std::optional<QDateTime> dateFromNumber(double v) {
    if (v > 7258118400.0) v /= 1000.0;
    const double ms = v * 1000.0;
    // Years 1 to 9999: anything further is no date a transcript means.
    if (!(ms >= -62135596800000.0 && ms <= 253402300799999.0)) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

std::optional<QDateTime> parseTimestamp(od::object& object) {
    for (const char* key : {"timestamp", "created_at", "createdAt", "time", "ts", "date"}) {
        od::value value;
        if (object.find_field_unordered(key).get(value)) continue;
        od::json_type type;
        if (value.type().get(type)) continue;
        if (type == od::json_type::string) {
            if (const auto text = textOf(value))
                if (auto date = parseTimestampText(*text)) return date;
        } else if (type == od::json_type::number) {
            const auto v = numberOf(value);
            return v ? dateFromNumber(*v) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool isJsonNumber(std::string_view t) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < t.size() && t[i] == '-') ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == t.size();
}

// Deeper than any agent writes, and well inside what the on-demand parser tracks: a line nested deeper
// is unreadable, so that neither this walk's recursion nor the parser's depth bookkeeping can overflow.
constexpr int maxNesting = 256;

// Walks the whole value, so a line that is cut short or malformed anywhere is caught before any field
// of it is believed (the on-demand parser only checks what it reads).
bool wellFormed(od::value value, int depth = 1) {
    od::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
    case od::json_type::object: {
        if (depth > maxNesting) return false;
        od::object object;
        if (value.get_object().get(object)) return false;
        for (auto field : object) {
            od::field f;
            if (std::move(field).get(f)) return false;
            std::string_view key;
            if (f.unescaped_key().get(key)) return false;
            if (!wellFormed(f.value(), depth + 1)) return false;
        }
        return true;
    }
    case od::json_type::array: {
        if (depth > maxNesting) return false;
        od::array array;
        if (value.get_array().get(array)) return false;
        for (auto element : array) {
            od::value v;
            if (std::move(element).get(v)) return false;
            if (!wellFormed(v, depth + 1)) return false;
        }
        return true;
    }
    case od::json_type::string: {
        std::string_view s;
        return !value.get_string().get(s);
    }
    case od::json_type::number: {
        // Checked by its grammar: numbers beyond what a double or 64 bits hold are valid JSON, absent counts.
        std::string_view token = value.raw_json_token();
        while (!token.empty() &&
               (token.back() == ' ' || token.back() == '\t' || token.back() == '\r' || token.back() == '\n'))
            token.remove_suffix(1);
        return isJsonNumber(token);
    }
    case od::json_type::boolean: {
        bool b;
        return !value.get_bool().get(b);
    }
    case od::json_type::null: {
        // The result form: the plain conversion throws on a token such as "nul".
        bool isNull = false;
        return !value.is_null().get(isNull) && isNull;
    }
    }
    return false;
}

bool has(od::object& object, const char* key) {
    od::value value;
    return !object.find_field_unordered(key).get(value);
}

// What consecutive lines of one transcript repeat: the lines of one message share their time stamp,
// and every line names one of a few models and working folders.
struct LineMemo {
    std::string stamp;
    std::optional<QDateTime> when;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts;
    // The text met last at one place of the line, and its shared copy.
    struct Recent {
        bool met = false;
        std::string text;
        QString shared;
    };
    Recent model, folder;

    std::optional<QDateTime> date(std::string_view text) {
        if (text != stamp) {
            stamp.assign(text);
            when = parseTimestampText(textFrom(text));
        }
        return when;
    }
    // The shared copy of a text, without decoding a text met before.
    QString interned(std::string_view text, Recent& recent) {
        if (recent.met && text == recent.text) return recent.shared;
        auto it = texts.find(text);
        if (it == texts.end()) {
            if (texts.size() > 4096) texts.clear(); // a hostile tree of all-different texts stays bounded
            it = texts.emplace(std::string(text), TranscriptParser::internString(textFrom(text))).first;
        }
        recent.met = true;
        recent.text.assign(text);
        recent.shared = it->second;
        return recent.shared;
    }
};

struct ClaudeResult {
    std::optional<TokenUsageRecord> record;
    MessageIds ids;
    bool wrongTypes = false; // an assistant line whose keys hold values of other types
};

ClaudeResult parseClaudeRecord(od::object& line, const QString& label, LineMemo& memo) {
    ClaudeResult out;
    if (viewAt(line, "type") != std::string_view("assistant")) return out;
    auto message = objectOf(line, "message");
    if (!message) {
        out.wrongTypes = has(line, "message");
        return out;
    }
    TokenUsageRecord r;
    {
        auto usage = objectOf(*message, "usage");
        if (!usage) {
            out.wrongTypes = has(*message, "usage");
            return out;
        }
        r.inputTokens = countAt(*usage, "input_tokens").value_or(0);
        r.outputTokens = countAt(*usage, "output_tokens").value_or(0);
        r.cacheReadTokens = countAt(*usage, "cache_read_input_tokens").value_or(0);
        const auto total = countAt(*usage, "cache_creation_input_tokens");
        std::optional<std::int64_t> fiveMinutes, oneHour;
        if (auto breakdown = objectOf(*usage, "cache_creation")) {
            fiveMinutes = countAt(*breakdown, "ephemeral_5m_input_tokens");
            oneHour = countAt(*breakdown, "ephemeral_1h_input_tokens");
        }
        // A total that the breakdown splits is never counted twice.
        r.cacheWrite5mTokens = fiveMinutes ? *fiveMinutes : oneHour ? 0 : total.value_or(0);
        r.cacheWrite1hTokens = oneHour.value_or(0);
    }
    const auto model = viewAt(*message, "model");
    if (!model) {
        out.wrongTypes = has(*message, "model");
        return out;
    }
    if (*model == std::string_view("<synthetic>")) return out;
    const auto messageId = viewAt(*message, "id");
    const auto stamp = viewAt(line, "timestamp");
    if (!stamp) {
        out.wrongTypes = has(line, "timestamp");
        return out;
    }
    const auto when = memo.date(*stamp);
    if (!when) return out;
    const auto cwd = viewAt(line, "cwd");
    const auto requestId = viewAt(line, "requestId");

    std::int64_t sum = 0;
    for (std::int64_t c :
         {r.inputTokens, r.outputTokens, r.cacheReadTokens, r.cacheWrite5mTokens, r.cacheWrite1hTokens})
        sum = saturatingAdd(sum, c);
    if (sum < 1) return out;
    r.timestamp = *when;
    r.model = memo.interned(*model, memo.model);
    r.project = cwd ? memo.interned(*cwd, memo.folder) : TranscriptParser::internString(QStringLiteral("unknown"));
    r.source = TranscriptParser::internString(label);
    out.record = std::move(r);
    out.ids = {messageId ? textFrom(*messageId) : QString(), requestId ? textFrom(*requestId) : QString()};
    return out;
}

std::optional<TokenUsageRecord> parseGenericRecord(od::object& line, const QString& label,
                                                   const QString& folder) {
    // The usage object and its holder: the line itself, then one level of known wrappers.
    static constexpr const char* usageKeys[] = {"usage", "token_usage", "tokenUsage", "usageMetadata"};
    static constexpr const char* wrapperKeys[] = {"message", "payload", "response", "info", "result", "data"};

    std::optional<od::object> holder; // empty while the holder is the line itself
    std::optional<od::object> usage;
    for (const char* key : usageKeys)
        if ((usage = objectOf(line, key))) break;
    if (!usage) {
        for (const char* wrapper : wrapperKeys) {
            holder = objectOf(line, wrapper);
            if (!holder) continue;
            for (const char* key : usageKeys)
                if ((usage = objectOf(*holder, key))) break;
            if (usage) break;
        }
    }
    if (!usage) return std::nullopt;

    std::int64_t input = firstInt(
        *usage, {"input_tokens", "prompt_tokens", "inputTokens", "promptTokens", "promptTokenCount"});
    const std::int64_t output =
        saturatingAdd(firstInt(*usage, {"output_tokens", "completion_tokens", "outputTokens",
                                        "completionTokens", "candidatesTokenCount"}),
                      countAt(*usage, "thoughtsTokenCount").value_or(0));
    std::int64_t cacheRead =
        firstInt(*usage, {"cache_read_input_tokens", "cached_input_tokens", "input_cached_tokens",
                          "cacheReadInputTokens", "cachedContentTokenCount"});
    const std::int64_t cacheWrite = firstInt(
        *usage, {"cache_creation_input_tokens", "cache_write_input_tokens", "cacheCreationInputTokens"});
    if (auto details = objectOf(*usage, "input_tokens_details"))
        cacheRead = saturatingAdd(cacheRead, countAt(*details, "cached_tokens").value_or(0));

    // Everything the holder gives is read before the line is searched again: an on-demand object is
    // invalid once its parent has moved on.
    static constexpr std::initializer_list<const char*> modelKeys{"model", "model_id", "modelId",
                                                                  "modelVersion"};
    std::optional<QString> model;
    std::optional<QDateTime> when;
    if (holder) {
        model = firstString(*holder, modelKeys);
        when = parseTimestamp(*holder);
    }
    if (!model) model = firstString(line, modelKeys);
    if (!model || *model == QStringLiteral("<synthetic>")) return std::nullopt;
    if (!when) when = parseTimestamp(line);
    if (!when) return std::nullopt;

    // Some interfaces count cached prompt tokens inside the input.
    if (cacheRead >= 1 && input >= cacheRead) input -= cacheRead;

    const auto project = firstString(line, {"cwd", "project", "workspace", "project_path"});
    if (saturatingAdd(saturatingAdd(input, output), saturatingAdd(cacheRead, cacheWrite)) < 1)
        return std::nullopt;

    TokenUsageRecord r;
    r.timestamp = *when;
    r.model = TranscriptParser::internString(*model);
    r.project = TranscriptParser::internString(project.value_or(folder));
    r.source = TranscriptParser::internString(label);
    r.inputTokens = input;
    r.outputTokens = output;
    r.cacheReadTokens = cacheRead;
    r.cacheWrite5mTokens = cacheWrite;
    r.cacheWrite1hTokens = 0;
    return r;
}

} // namespace

struct TranscriptParser::Impl {
    od::parser parser{maxLineBytes};
    LineMemo memo;
    std::string buffer; // the line with the padding the parser reads past its end
};

TranscriptParser::TranscriptParser() : impl_(std::make_unique<Impl>()) {}
TranscriptParser::~TranscriptParser() = default;

bool TranscriptParser::lineMentionsUsage(std::string_view line) {
    return line.find("usage") != std::string_view::npos || line.find("Usage") != std::string_view::npos;
}

ParsedLine TranscriptParser::parse(std::string_view line, TranscriptFormat format, const QString& label,
                                   const QString& folder) {
    ParsedLine out;
    out.outcome = ParsedLine::Outcome::unreadable;
    if (line.size() > maxLineBytes) return out;

    std::string& buffer = impl_->buffer;
    buffer.assign(line);
    buffer.resize(line.size() + simdjson::SIMDJSON_PADDING, '\0');
    od::document doc;
    if (impl_->parser.iterate(buffer.data(), line.size(), buffer.size()).get(doc)) return out;
    {
        od::json_type type;
        if (doc.type().get(type) || type != od::json_type::object) return out;
        od::value root;
        if (doc.get_value().get(root) || !wellFormed(root)) return out;
        const char* rest = nullptr;
        if (!doc.current_location().get(rest)) return out; // trailing content after the object
    }

    out.outcome = ParsedLine::Outcome::noRecord;
    auto lineObject = [&doc]() -> std::optional<od::object> {
        doc.rewind();
        od::object object;
        if (doc.get_object().get(object)) return std::nullopt;
        return object;
    };
    if (format != TranscriptFormat::generic) {
        auto object = lineObject();
        if (!object) return out;
        ClaudeResult claude = parseClaudeRecord(*object, label, impl_->memo);
        if (claude.record) {
            out.outcome = ParsedLine::Outcome::record;
            out.record = std::move(claude.record);
            out.ids = std::move(claude.ids);
            return out;
        }
        if (claude.wrongTypes) out.outcome = ParsedLine::Outcome::unreadable;
    }
    if (format != TranscriptFormat::claudeCode) {
        auto object = lineObject();
        if (!object) return out;
        if ((out.record = parseGenericRecord(*object, label, folder)))
            out.outcome = ParsedLine::Outcome::record;
    }
    return out;
}

QString TranscriptParser::internString(const QString& text) {
    // Each thread first asks its own copy of the entries it has met, so that threads reading transcripts
    // side by side do not queue for the lock three times a record.
    thread_local QHash<QString, QString> seen;
    if (const auto it = seen.constFind(text); it != seen.constEnd()) return *it;
    static std::mutex lock;
    static QHash<QString, QString> table;
    QString shared;
    {
        std::lock_guard guard(lock);
        const auto it = table.constFind(text);
        shared = it != table.constEnd() ? *it : *table.insert(text, text);
    }
    seen.insert(shared, shared);
    return shared;
}

} // namespace kestrova::aiusage
