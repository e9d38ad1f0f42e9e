// libFuzzer target: one transcript line through the parser in every format. Any crash, sanitizer report
// or a record with a negative count is a finding.
#include "aiusage/TranscriptParser.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace kestrova::aiusage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TranscriptParser parser;
    static const QString label = QStringLiteral("Fuzz"), folder = QStringLiteral("/fuzz");
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    (void)TranscriptParser::lineMentionsUsage(line);
    for (TranscriptFormat format :
         {TranscriptFormat::claudeCode, TranscriptFormat::generic, TranscriptFormat::automatic}) {
        const ParsedLine parsed = parser.parse(line, format, label, folder);
        if (parsed.record) {
            const TokenUsageRecord& r = *parsed.record;
            if (r.inputTokens < 0 || r.outputTokens < 0 || r.cacheReadTokens < 0 ||
                r.cacheWrite5mTokens < 0 || r.cacheWrite1hTokens < 0 || !r.timestamp.isValid())
                std::abort();
        }
    }
    return 0;
}
