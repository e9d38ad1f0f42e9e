// Cost of reading transcript lines: the prefilter and the Claude Code parser over 64 MiB of assistant,
// user and garbage lines, beside a bare simdjson pass (parse and walk every prefiltered line) over the
// same bytes, so the figure shows what the parser's checks and record building add.
#include "aiusage/TranscriptParser.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <simdjson.h>
#include <string>
#include <string_view>

using namespace kestrova::aiusage;

namespace {

// The loop below stops at the first iteration that reaches this size, so the text ends slightly
// above it.
constexpr std::size_t targetBytes = 64u * 1024 * 1024;

// Built once, on the first call, and then shared by reference, so both benchmarks read identical
// bytes. Call it before the timed loop, or the first pass also pays for making the text.
const std::string& transcript() {
    static const std::string text = [] {
        // The fixed seed gives the same mix of lines on every run, which keeps figures from
        // separate runs comparable.
        std::mt19937 random(7);
        std::string out;
        // The last iteration can overshoot by up to three assistant lines of well under 2 KiB
        // each. The extra 8192 bytes hold them, so the string never reallocates while it grows.
        out.reserve(targetBytes + 8192);
        const std::string filler(600, 'x');
        int message = 0;
        while (out.size() < targetBytes) {
            const unsigned pick = random() % 100;
            // The shares are of iterations, not lines: 45 % assistant messages of one to three
            // lines each, 45 % single user lines and 10 % single garbage lines.
            if (pick < 45) {
                // One message over one to three content-block lines, as the agent writes them.
                const int blocks = 1 + static_cast<int>(random() % 3);
                ++message;
                // The lines of one message repeat its message and request numbers but draw their
                // own text length (0 to 599) and output token count. Message 7 with three blocks
                // gives three lines, all with msg_7 and req_7.
                for (int b = 0; b < blocks; ++b)
                    out +=
                        R"({"parentUuid":"5c0c","isSidechain":false,"userType":"external","cwd":"/home/dev/app","sessionId":"2f6d","version":"2.0.49","gitBranch":"main","message":{"id":"msg_)" +
                        std::to_string(message) +
                        R"(","type":"message","role":"assistant","model":"claude-sonnet-4-5-20250929","content":[{"type":"text","text":")" +
                        filler.substr(0, random() % filler.size()) +
                        R"("}],"stop_reason":null,"usage":{"input_tokens":3,"cache_creation_input_tokens":7924,"cache_read_input_tokens":13368,"cache_creation":{"ephemeral_5m_input_tokens":7924,"ephemeral_1h_input_tokens":0},"output_tokens":)" +
                        std::to_string(random() % 4000) +
                        R"(,"service_tier":"standard"}},"requestId":"req_)" + std::to_string(message) +
                        R"(","type":"assistant","uuid":"a1b2","timestamp":"2025-11-23T10:15:42.123Z"})" +
                        "\n";
            } else if (pick < 90) {
                // User and tool lines, some of whose text mentions the word.
                out +=
                    R"({"parentUuid":"a1b2","cwd":"/home/dev/app","type":"user","message":{"role":"user","content":[{"type":"tool_result","content":")" +
                    std::string(pick % 3 == 0 ? "disk usage report " : "listing ") + filler +
                    R"("}]},"uuid":"u1","timestamp":"2025-11-23T10:15:45.000Z"})" + "\n";
            } else {
                // This line holds the "usage" key but is not valid JSON: letters stand where the
                // number belongs and no brace is closed. It exercises the error paths of both
                // benchmarks.
                out += R"({"type":"assistant","message":{"usage":{"input_tokens":)" + filler.substr(0, 200) +
                       "\n";
            }
        }
        return out;
    }();
    return text;
}

// Hands over each line without its newline, as a view into the text that is valid only while the
// text lives. A last piece with no newline is dropped: "a\nb" yields only "a".
template <typename PerLine> void eachLine(const std::string& text, PerLine perLine) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!nl) break;
        perLine(std::string_view(p, static_cast<std::size_t>(nl - p)));
        p = nl + 1;
    }
}

// One parser serves every pass, so whatever it keeps between lines carries over from one iteration
// to the next.
void BM_Parser(benchmark::State& state) {
    const std::string& text = transcript();
    TranscriptParser parser;
    const QString label = QStringLiteral("Claude Code"),
                  folder = QStringLiteral("/home/dev/.claude/projects/app");
    std::int64_t records = 0;
    for (auto _ : state) {
        eachLine(text, [&](std::string_view line) {
            // The prefilter runs inside the timed loop here and in the simdjson pass, so its cost
            // is in both figures and cancels out of their difference.
            if (!TranscriptParser::lineMentionsUsage(line)) return;
            if (parser.parse(line, TranscriptFormat::claudeCode, label, folder).record) ++records;
        });
    }
    benchmark::DoNotOptimize(records);
    // The rate counts the whole text, rejected lines included, so the two benchmarks divide by the
    // same number of bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// Counts a value and everything nested in it: {"a":[1,2]} gives 4, for the object, the array and
// two numbers. On Demand parses lazily, so the visit itself is the work being timed. Scalars are
// read as raw tokens, without unescaping strings or converting numbers.
std::size_t walk(simdjson::ondemand::value value) {
    using namespace simdjson::ondemand;
    json_type type;
    if (value.type().get(type)) return 0;
    std::size_t n = 1;
    if (type == json_type::object) {
        object o;
        // An error code other than success converts to true, so a broken value ends the walk at
        // this level with the count reached so far.
        if (value.get_object().get(o)) return n;
        for (auto field : o) {
            simdjson::ondemand::field f;
            if (std::move(field).get(f)) return n;
            n += walk(f.value());
        }
    } else if (type == json_type::array) {
        array a;
        if (value.get_array().get(a)) return n;
        for (auto element : a) {
            simdjson::ondemand::value v;
            if (std::move(element).get(v)) return n;
            n += walk(v);
        }
    } else {
        (void)value.raw_json_token();
    }
    return n;
}

void BM_BareSimdjson(benchmark::State& state) {
    const std::string& text = transcript();
    // The parser and the buffer live outside the loop so that their memory is reused from line to
    // line instead of being allocated each time.
    simdjson::ondemand::parser parser;
    std::string buffer;
    std::size_t values = 0;
    for (auto _ : state) {
        eachLine(text, [&](std::string_view line) {
            if (!TranscriptParser::lineMentionsUsage(line)) return;
            buffer.assign(line);
            // simdjson may read up to SIMDJSON_PADDING bytes past the end of the JSON, so each
            // line is copied into a buffer with that much room. The length passed to iterate is
            // still the line's own.
            buffer.resize(line.size() + simdjson::SIMDJSON_PADDING);
            // The document refers to both the parser and the buffer, so the walk must finish
            // before either is used for the next line.
            simdjson::ondemand::document doc;
            if (parser.iterate(buffer.data(), line.size(), buffer.size()).get(doc)) return;
            simdjson::ondemand::value root;
            if (doc.get_value().get(root)) return;
            values += walk(root);
        });
    }
    benchmark::DoNotOptimize(values);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_Parser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSimdjson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
