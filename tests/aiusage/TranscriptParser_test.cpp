/*
 * Single transcript lines go through a parser, and the tests check whether each gives a record,
 * nothing to count, or is unreadable. Fixture files supply whole sessions, while the tables hold
 * one rule per row, with the expected token counts beside the line. The fixture's parse fills in
 * the source name and the fallback folder, so a test varies only the line and the format, and
 * countsOf reduces a record to five numbers that compare in one step. One parser object serves all
 * lines of a test, which is how the bad-input test can show that a broken line leaves nothing
 * behind.
 */
#include "aiusage/TranscriptParser.h"

#include "TestEnv.h"
#include "core/Iso8601.h"

#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kestrova::aiusage;
using Outcome = ParsedLine::Outcome;

namespace {

// Empty pieces are dropped, so the newline at the end of the file adds no line and an index counts
// only lines with content. A file that cannot be opened fails the test and gives an empty list.
std::vector<std::string> fixtureLines(const char* name) {
    QFile file(kestrova::test::fixture(QStringLiteral("aiusage/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    return lines;
}

// The parse result is dereferenced unchecked, so the text must be a valid ISO 8601 time with a
// zone.
QDateTime at(const char* text) {
    return *kestrova::core::parseIso8601(QString::fromLatin1(text));
}

// The five token counts of a record in the order input, output, cache read, 5m cache write, 1h
// cache write. Expected values in the tables are written in this order.
struct Counts {
    std::int64_t in, out, read, w5, w1;
    friend bool operator==(const Counts&, const Counts&) = default;
};
Counts countsOf(const TokenUsageRecord& r) {
    return {r.inputTokens, r.outputTokens, r.cacheReadTokens, r.cacheWrite5mTokens, r.cacheWrite1hTokens};
}
// GoogleTest prints a failed comparison through this, as in 3/9/13368/7924/0, instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << c.in << '/' << c.out << '/' << c.read << '/' << c.w5 << '/' << c.w1;
}

struct Parser : ::testing::Test {
    TranscriptParser parser;
    ParsedLine parse(std::string_view line, TranscriptFormat format = TranscriptFormat::claudeCode) {
        // The last two arguments come back in the records: the first as the source, the second as
        // the project when a generic line names none.
        return parser.parse(line, format, QStringLiteral("Claude Code"), QStringLiteral("/home/dev/folder"));
    }
};

TEST_F(Parser, ClaudeCodeSessionFixture) {
    const auto lines = fixtureLines("claude-session.jsonl");
    // An ASSERT, since the fixed indexes below would run past the end of a shorter file.
    ASSERT_EQ(lines.size(), 7u);
    std::vector<ParsedLine> parsed;
    for (const auto& line : lines)
        parsed.push_back(parse(line));

    // user, summary and the synthetic error line give nothing; the three content blocks each give a record.
    EXPECT_EQ(parsed[0].outcome, Outcome::noRecord);
    EXPECT_EQ(parsed[4].outcome, Outcome::noRecord);
    EXPECT_EQ(parsed[5].outcome, Outcome::noRecord);
    EXPECT_EQ(parsed[6].outcome, Outcome::noRecord);
    // Checked before the dereference on the next line; going on without a record would be
    // undefined behaviour.
    ASSERT_TRUE(parsed[1].record);
    const TokenUsageRecord& r = *parsed[1].record;
    EXPECT_EQ(countsOf(r), (Counts{3, 9, 13368, 7924, 0}));
    EXPECT_EQ(r.model, "claude-sonnet-4-5-20250929");
    EXPECT_EQ(r.project, "/home/dev/app");
    EXPECT_EQ(r.source, "Claude Code");
    EXPECT_EQ(r.timestamp, at("2025-11-23T10:15:42.123Z"));
    EXPECT_EQ(parsed[1].ids, (MessageIds{"msg_01AbC", "req_011C"}));
    ASSERT_TRUE(parsed[3].record);
    EXPECT_EQ(parsed[3].record->outputTokens, 210);
    EXPECT_EQ(parsed[3].record->timestamp, at("2025-11-23T10:15:44Z"))
        << "a timestamp without a fraction parses";
    // Under auto the generic parser finds the same synthetic model.
    EXPECT_EQ(parse(lines[6], TranscriptFormat::automatic).outcome, Outcome::noRecord);
    EXPECT_EQ(parse(lines[1], TranscriptFormat::generic).ids, MessageIds{})
        << "only Claude Code records carry ids";
}

TEST_F(Parser, ClaudeCodeRules) {
    // Builds an assistant line with the usage inside the message. The parts are pasted in as text:
    // top must end in its own comma unless it is empty, and message must not be empty, because a
    // comma follows it.
    const auto line = [](const std::string& top, const std::string& usage,
                         const std::string& message = R"("model":"claude-opus-4-1")") {
        return R"({"type":"assistant",)" + top + R"("message":{)" + message + R"(,"usage":{)" + usage + "}}}";
    };
    // Ends in a comma so that it can be pasted in front of "message". The Z matters: the row with
    // the same time and no zone gives no record.
    const std::string ts = R"("timestamp":"2025-11-23T10:15:42Z",)";
    // In the cache-write rows, 500 tokens without a breakdown all count as 5m, and a breakdown of
    // 200 and 300 is taken as it stands. The quoted "200" counts as absent, so that row falls back
    // to 500 as 5m. In the number rows 2.0 is a whole number and counts as 2, while 2.5 is
    // dropped; 9223372036854775808 is one more than the largest 64-bit value and is dropped, while
    // the number just below it is kept.
    const struct {
        std::string line;
        // Without a value the line must give noRecord, which is not the same as unreadable.
        std::optional<Counts> counts;
    } cases[] = {
        // The cache-write rule.
        {line(
             ts,
             R"("input_tokens":1,"cache_creation_input_tokens":500,"cache_creation":{"ephemeral_1h_input_tokens":500})"),
         Counts{1, 0, 0, 0, 500}},
        {line(ts, R"("input_tokens":1,"cache_creation_input_tokens":500)"), Counts{1, 0, 0, 500, 0}},
        {line(
             ts,
             R"("cache_creation_input_tokens":500,"cache_creation":{"ephemeral_5m_input_tokens":200,"ephemeral_1h_input_tokens":300})"),
         Counts{0, 0, 0, 200, 300}},
        {line(ts,
              R"("cache_creation_input_tokens":500,"cache_creation":{"ephemeral_5m_input_tokens":"200"})"),
         Counts{0, 0, 0, 500, 0}},
        // Counts that are quoted, negative, fractional or beyond 2^63 - 1 are absent.
        {line(ts, R"("input_tokens":"5","output_tokens":2)"), Counts{0, 2, 0, 0, 0}},
        {line(ts, R"("input_tokens":-5,"output_tokens":2)"), Counts{0, 2, 0, 0, 0}},
        {line(ts, R"("input_tokens":2.5,"output_tokens":2.0)"), Counts{0, 2, 0, 0, 0}},
        {line(ts, R"("input_tokens":9223372036854775808,"output_tokens":9223372036854775807)"),
         Counts{0, INT64_MAX, 0, 0, 0}},
        {line(ts, R"("input_tokens":1e400,"output_tokens":3)"), Counts{0, 3, 0, 0, 0}},
        {line(ts, R"("input_tokens":123456789012345678901234567890,"output_tokens":3)"),
         Counts{0, 3, 0, 0, 0}},
        // 9e18 twice: the sum of the check saturates instead of overflowing.
        {line(ts, R"("input_tokens":9e18,"output_tokens":9e18)"),
         Counts{9000000000000000000, 9000000000000000000, 0, 0, 0}},
        // No record: all zero, no timestamp, an unparseable one, not an assistant line.
        {line(ts, R"("input_tokens":0,"output_tokens":0)"), std::nullopt},
        {line("", R"("output_tokens":1)"), std::nullopt},
        {line(R"("timestamp":"2025-11-23 10:15:42",)", R"("output_tokens":1)"), std::nullopt},
        {line(R"("timestamp":"2025-11-23T10:15:42",)", R"("output_tokens":1)"), std::nullopt},
        {R"({"type":"Assistant","timestamp":"2025-11-23T10:15:42Z","message":{"model":"m","usage":{"output_tokens":1}}})",
         std::nullopt},
        {line(ts, R"("output_tokens":1)", R"("model":"")"),
         Counts{0, 1, 0, 0, 0}}, // an empty model is a model
    };
    for (const auto& c : cases) {
        const ParsedLine p = parse(c.line);
        // Stops the test on a mismatch, so the dereference below never meets an empty record.
        ASSERT_EQ(p.record.has_value(), c.counts.has_value()) << c.line;
        EXPECT_EQ(p.outcome, c.counts ? Outcome::record : Outcome::noRecord) << c.line; // never unreadable
        if (c.counts) {
            EXPECT_EQ(countsOf(*p.record), *c.counts) << c.line;
        }
    }
    // An assistant line whose keys hold other types is unreadable, not merely empty; under auto the
    // generic parser may still read it.
    const struct {
        std::string line;
        // The outcome under automatic, where the generic parser gets a try as well. It rescues
        // only the last row, whose numeric timestamp it accepts. In the row with "message":"text"
        // it has a usage but no model, so the line stays unreadable.
        Outcome underAuto;
    } wrongTypes[] = {
        {R"({"type":"assistant","timestamp":"2025-11-23T10:15:42Z","message":{"model":"m","usage":"1"}})",
         Outcome::unreadable},
        {R"({"type":"assistant","timestamp":"2025-11-23T10:15:42Z","message":{"model":7,"usage":{"output_tokens":1}}})",
         Outcome::unreadable},
        {R"({"type":"assistant","timestamp":"2025-11-23T10:15:42Z","message":"text","usage":{"output_tokens":1}})",
         Outcome::unreadable},
        {line(R"("timestamp":1732356942,)", R"("output_tokens":1)"), Outcome::record},
    };
    for (const auto& c : wrongTypes) {
        EXPECT_EQ(parse(c.line).outcome, Outcome::unreadable) << c.line;
        EXPECT_EQ(parse(c.line, TranscriptFormat::automatic).outcome, c.underAuto) << c.line;
    }
    // Without a cwd a Claude Code record gets the project "unknown", not the folder passed to
    // parse. The generic parser does use that folder, as the numeric case below shows.
    const auto noCwd = parse(line(ts, R"("output_tokens":1)"));
    ASSERT_TRUE(noCwd.record);
    EXPECT_EQ(noCwd.record->project, "unknown");
    // A numeric timestamp the Claude Code parser refuses is read by the generic one under auto.
    const auto numeric =
        parse(line(R"("timestamp":1732356942,)", R"("output_tokens":1)"), TranscriptFormat::automatic);
    ASSERT_TRUE(numeric.record);
    // 1732356942 is read as seconds since 1970.
    EXPECT_EQ(numeric.record->timestamp, at("2024-11-23T10:15:42Z"));
    EXPECT_EQ(numeric.record->project, "/home/dev/folder");
}

TEST_F(Parser, GenericFixture) {
    const auto lines = fixtureLines("generic.jsonl");
    // Guards the fixed indexes below, as in the session test.
    ASSERT_EQ(lines.size(), 4u);
    const auto gpt = parse(lines[0], TranscriptFormat::generic);
    ASSERT_TRUE(gpt.record);
    EXPECT_EQ(countsOf(*gpt.record), (Counts{200, 300, 1000, 0, 0}));
    EXPECT_EQ(gpt.record->project, "/home/dev/app");
    const auto gemini = parse(lines[1], TranscriptFormat::generic);
    ASSERT_TRUE(gemini.record);
    EXPECT_EQ(countsOf(*gemini.record), (Counts{60, 25, 40, 0, 0}));
    EXPECT_EQ(gemini.record->model, "gemini-2.5-pro");
    // The expected time ends in 123 milliseconds, so a parser that cut the timestamp to whole
    // seconds would fail here.
    EXPECT_EQ(gemini.record->timestamp, QDateTime::fromMSecsSinceEpoch(1738314900123, Qt::UTC));
    // The folder that parse passes in, used as the fallback.
    EXPECT_EQ(gemini.record->project, "/home/dev/folder");
    EXPECT_EQ(parse(lines[2], TranscriptFormat::generic).outcome, Outcome::noRecord)
        << "usage nested two levels down";
    // Parsed under automatic, while the loop at the end shows that the Claude Code parser gets no
    // record from this line; the record can therefore only come from the generic one.
    const auto response = parse(lines[3], TranscriptFormat::automatic);
    ASSERT_TRUE(response.record);
    EXPECT_EQ(countsOf(*response.record), (Counts{50, 12, 0, 0, 0}));
    EXPECT_EQ(response.record->timestamp, at("2025-01-31T09:15:00Z"));
    for (const auto& l : lines)
        EXPECT_FALSE(parse(l, TranscriptFormat::claudeCode).record);
}

TEST_F(Parser, GenericRules) {
    // Cached tokens come off the input only if they fit into it: 100 with 40 cached leaves 60, but
    // 30 with 40 cached stays 30. The size of a timestamp decides its unit, so 1738314900 and
    // 1738314900000 are the same moment. The text "yesterday" passes the search on to "date",
    // whereas 1e300 is a number and ends it, leaving the line without a time. Two counts of 9e18
    // add up to 1.8e19, more than 64 bits hold, and stop at INT64_MAX.
    const struct {
        std::string line;
        std::optional<Counts> counts;
        // This and the next two are checked only where a row sets them, so a row names just what
        // its rule is about.
        const char* model = nullptr;
        const char* project = nullptr;
        // Goes through at, so it has to be a complete ISO 8601 time; an offset in the line, such
        // as 10:15+01:00, must come out as the same moment, 09:15Z.
        const char* when = nullptr;
    } cases[] = {
        // The line's own usage wins over one in "message".
        {R"({"ts":1738314900,"model":"top","usage":{"input_tokens":7},"message":{"model":"inner","usage":{"input_tokens":99}}})",
         Counts{7, 0, 0, 0, 0}, "top"},
        // Holder's model, else the line's.
        {R"({"ts":1738314900,"model":"top","message":{"usage":{"input_tokens":1}}})", Counts{1, 0, 0, 0, 0},
         "top"},
        {R"({"ts":1738314900,"model":"top","message":{"model_id":"inner","usage":{"input_tokens":1}}})",
         Counts{1, 0, 0, 0, 0}, "inner"},
        // Cached input is subtracted only when the input holds it.
        {R"({"ts":1738314900,"model":"m","usage":{"input_tokens":30,"cache_read_input_tokens":40}})",
         Counts{30, 0, 40, 0, 0}},
        {R"({"ts":1738314900,"model":"m","usage":{"prompt_tokens":100,"completion_tokens":5,"cached_input_tokens":40,"cache_write_input_tokens":3}})",
         Counts{60, 5, 40, 3, 0}},
        // Seconds and milliseconds of one moment; a text that does not parse lets a later key decide.
        {R"({"ts":1738314900,"model":"m","usage":{"input_tokens":1}})", Counts{1, 0, 0, 0, 0}, nullptr,
         nullptr, "2025-01-31T09:15:00Z"},
        {R"({"ts":1738314900000,"model":"m","usage":{"input_tokens":1}})", Counts{1, 0, 0, 0, 0}, nullptr,
         nullptr, "2025-01-31T09:15:00Z"},
        {R"({"timestamp":"yesterday","date":1738314900,"model":"m","usage":{"input_tokens":1}})",
         Counts{1, 0, 0, 0, 0}, nullptr, nullptr, "2025-01-31T09:15:00Z"},
        {R"({"created_at":"2025-01-31T10:15:00+01:00","model":"m","usage":{"input_tokens":1}})",
         Counts{1, 0, 0, 0, 0}, nullptr, nullptr, "2025-01-31T09:15:00Z"},
        {R"({"ts":1e300,"date":1738314900,"model":"m","usage":{"input_tokens":1}})",
         std::nullopt}, // a number ends the search
        // Project keys: an empty text passes on.
        {R"({"ts":1738314900,"model":"m","cwd":"","project":"/p","usage":{"input_tokens":1}})",
         Counts{1, 0, 0, 0, 0}, nullptr, "/p"},
        {R"({"ts":1738314900,"model":"m","cwd":"","usage":{"input_tokens":1}})", Counts{1, 0, 0, 0, 0},
         nullptr, "/home/dev/folder"},
        // Counts as text, a negative first key (passed over), 9e18 twice (saturated).
        {R"({"ts":1738314900,"model":"m","usage":{"input_tokens":"5","output_tokens":1}})",
         Counts{0, 1, 0, 0, 0}},
        {R"({"ts":1738314900,"model":"m","usage":{"input_tokens":-5,"prompt_tokens":4}})",
         Counts{4, 0, 0, 0, 0}},
        {R"({"ts":1738314900,"model":"m","usage":{"output_tokens":9e18,"thoughtsTokenCount":9e18}})",
         Counts{0, INT64_MAX, 0, 0, 0}},
        // No record: no model, a synthetic model, no timestamp, zero counts, usage only inside a text.
        {R"({"ts":1738314900,"usage":{"input_tokens":1}})", std::nullopt},
        {R"({"ts":1738314900,"model":"<synthetic>","usage":{"input_tokens":1}})", std::nullopt},
        {R"({"model":"m","usage":{"input_tokens":1}})", std::nullopt},
        {R"({"ts":1738314900,"model":"m","usage":{"input_tokens":0}})", std::nullopt},
        {R"({"ts":1738314900,"model":"m","text":"token usage: 5"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const ParsedLine p = parse(c.line, TranscriptFormat::generic);
        ASSERT_EQ(p.record.has_value(), c.counts.has_value()) << c.line;
        // For these rows only the missing record is checked, not whether the outcome is noRecord
        // or unreadable.
        if (!c.counts) continue;
        EXPECT_EQ(countsOf(*p.record), *c.counts) << c.line;
        if (c.model) {
            EXPECT_EQ(p.record->model, c.model) << c.line;
        }
        if (c.project) {
            EXPECT_EQ(p.record->project, c.project) << c.line;
        }
        if (c.when) {
            EXPECT_EQ(p.record->timestamp, at(c.when)) << c.line;
        }
    }
}

// A hit means only that the line is worth parsing: plain prose with the word "usage" passes too.
// The match depends on case, since "tokenUsage" passes and "USAGE" does not.
TEST(TranscriptPrefilter, PassesEveryMentionWithoutDecoding) {
    EXPECT_TRUE(TranscriptParser::lineMentionsUsage(R"({"text":"the usage meter"})"));
    EXPECT_TRUE(TranscriptParser::lineMentionsUsage(R"({"usageMetadata":{}})"));
    EXPECT_TRUE(TranscriptParser::lineMentionsUsage("tokenUsage"));
    EXPECT_FALSE(TranscriptParser::lineMentionsUsage(R"({"type":"user","message":"USAGE"})"));
    EXPECT_FALSE(TranscriptParser::lineMentionsUsage("usag"));
    EXPECT_FALSE(TranscriptParser::lineMentionsUsage(""));
    // Each of these spellings must pass, or a line that holds its counts under that key would be
    // taken for one without usage.
    for (const char* key : {"usage", "token_usage", "tokenUsage", "usageMetadata"})
        EXPECT_TRUE(TranscriptParser::lineMentionsUsage(key));
}

TEST_F(Parser, BadInputIsUnreadableAndNeverStopsTheNextLine) {
    // This line gives a record in the session test, so a variant below fails because of what was
    // done to it and not because of its content.
    const auto good = fixtureLines("claude-session.jsonl")[1];
    // The rows fall into three groups: text that is broken JSON, valid JSON whose top level is not
    // an object ("usage", 12, an array), and nesting too deep to follow. The first two array rows
    // of the deep group differ in kind: one never closes its brackets, the other is well formed
    // and is refused for its depth alone.
    const std::string bad[] = {
        good.substr(0, good.size() / 2), // cut short
        good.substr(0, good.size() - 1), // one brace short
        good + "}",                      // one too many
        good + good,                     // two objects on a line
        std::string("{\"type\":\"assistant\",\"cwd\":\"/home/\xff\xfe\",") + good.substr(1), // not UTF-8
        "[" + good + "]",                                                                    // a bare array
        "\"usage\"",
        "12",
        "",
        "usage",
        "{\"usage\":{\"input_tokens\":1}",
        "{\"parentUuid\":nZll,\"usage\":{}}", // a bad literal (found by the fuzzer)
        "{\"isSidechain\":tru,\"usage\":{}}",
        "{\"n\":01,\"usage\":{}}",
        std::string(100000, '[') + "usage", // deeper than any reader goes
        // Balanced and whole, but nested past any bound: once crashed the walk, or tripped the
        // parser's own depth check.
        "{\"type\":\"user\",\"note\":\"usage\",\"x\":" + std::string(2000, '[') + std::string(2000, ']') + "}",
        "{\"type\":\"user\",\"note\":\"usage\",\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
        [] {
            // Opens 200000 objects inside one another and closes every one, plus the outer brace.
            // The text is balanced, so depth is the only reason to refuse it; the array rows above
            // do not cover nested objects.
            std::string deep = "{\"usage\":{}";
            for (int i = 0; i < 200000; ++i) deep += ",\"o\":{\"a\":1";
            return deep + std::string(200000, '}') + "}";
        }(),
        "{\"a\":\"\\uD800usage\"}" + std::string("x"),
    };
    for (const auto& line : bad) {
        // Every format has to refuse the line, so automatic cannot turn a broken line into a
        // record by trying another parser.
        for (TranscriptFormat f : transcript_format::allCases) {
            const ParsedLine p = parse(line, f);
            // The message is cut to 80 bytes because some of these lines are hundreds of thousands
            // of bytes long.
            EXPECT_EQ(p.outcome, Outcome::unreadable) << line.substr(0, 80);
            EXPECT_FALSE(p.record);
        }
        // Uses the same parser object as the bad line just before it, so any state left over from
        // the failure would show here.
        ASSERT_TRUE(parse(good).record) << "the parser recovers after " << line.substr(0, 80);
    }
    // One byte over the limit.
    EXPECT_EQ(parse(std::string(TranscriptParser::maxLineBytes + 1, ' ')).outcome, Outcome::unreadable);

    // Nesting an agent really writes, in a tool's input, is still read.
    std::string nested = good;
    // Position 1 is just behind the opening brace, so the extra key becomes the object's first.
    // With 100 levels read here and 2000 refused above, the depth limit can move only between
    // those two.
    nested.insert(1, "\"input\":" + std::string(100, '[') + std::string(100, ']') + ",");
    EXPECT_TRUE(parse(nested).record);
}

TEST(TranscriptIntern, EqualTextsShareOneCopy) {
    // The two texts are built in different ways, so they start out in separate buffers and only
    // interning can bring them together.
    const QString a = TranscriptParser::internString(QStringLiteral("claude-") + QStringLiteral("opus"));
    const QString b = TranscriptParser::internString(QString::fromLatin1("claude-opus"));
    EXPECT_EQ(a, b);
    // Equal addresses prove one shared buffer, which the comparison of the texts alone would not.
    EXPECT_EQ(a.constData(), b.constData());
}

} // namespace
