/*
 * Recognises the provider behind a host name or a numeric IPv4 address from fixed tables. The
 * domain table is the base: the rows for forward resolution and for address blocks copy their
 * providers out of it, so they repeat neither symbol nor AI flag. A name lookup walks the domain
 * table for the longest match. An address lookup turns the text into a 32-bit number and compares
 * it with the blocks in turn, under each block's mask. The tables are built on first use and stay
 * unchanged afterwards.
 */
#include "aiusage/APIProvider.h"

#include <QStringList>

namespace kestrova::aiusage {
namespace {

// One symbol for every Anthropic row: the four-pointed star.
const QString star = QStringLiteral("sparkle");

APIProvider ai(const char* name, const QString& symbol = QStringLiteral("brain")) {
    return {QString::fromUtf8(name), symbol, true};
}
APIProvider service(const char* name, const char* symbol) {
    return {QString::fromUtf8(name), QString::fromUtf8(symbol), false};
}

} // namespace

// Row order does not matter to forHost, which compares lengths, but addressBlocks takes the
// provider of the first row, so an Anthropic row has to stay on top.
const QList<APIProvider::DomainRow>& APIProvider::domainTable() {
    static const QList<DomainRow> rows = {
        {QStringLiteral("anthropic.com"), ai("Anthropic", star)},
        {QStringLiteral("claude.ai"), ai("Anthropic", star)},
        {QStringLiteral("openai.com"), ai("OpenAI")},
        {QStringLiteral("azure.com"), service("Azure", "cloud")},
        {QStringLiteral("openai.azure.com"), ai("Azure OpenAI")},
        {QStringLiteral("googleapis.com"), service("Google APIs", "cloud")},
        {QStringLiteral("generativelanguage.googleapis.com"), ai("Gemini")},
        {QStringLiteral("x.ai"), ai("xAI")},
        {QStringLiteral("mistral.ai"), ai("Mistral")},
        {QStringLiteral("cohere.com"), ai("Cohere")},
        {QStringLiteral("groq.com"), ai("Groq")},
        {QStringLiteral("perplexity.ai"), ai("Perplexity")},
        {QStringLiteral("deepseek.com"), ai("DeepSeek")},
        {QStringLiteral("openrouter.ai"), ai("OpenRouter")},
        {QStringLiteral("together.xyz"), ai("Together")},
        {QStringLiteral("replicate.com"), ai("Replicate")},
        {QStringLiteral("huggingface.co"), ai("Hugging Face")},
        // The regional runtime hosts (bedrock-runtime.<region>.amazonaws.com) lie outside this name
        // and read as AWS: the suffix rule cannot name them.
        {QStringLiteral("bedrock.amazonaws.com"), ai("AWS Bedrock")},
        {QStringLiteral("amazonaws.com"), service("AWS", "cloud")},
        {QStringLiteral("github.com"), service("GitHub", "chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("githubusercontent.com"), service("GitHub", "chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("slack.com"), service("Slack", "message")},
        {QStringLiteral("stripe.com"), service("Stripe", "creditcard")},
        {QStringLiteral("supabase.co"), service("Supabase", "cylinder")},
        {QStringLiteral("vercel.app"), service("Vercel", "cloud")},
        {QStringLiteral("cloudflare.com"), service("Cloudflare", "cloud")},
    };
    return rows;
}

const QList<APIProvider::HostRow>& APIProvider::knownAPIHosts() {
    static const QList<HostRow> rows = [] {
        // Looks a provider up by its exact display name and takes the first row that has it. A
        // name changed in the domain table must be changed below too, or the host silently gets an
        // empty provider.
        const auto named = [](const char* name) {
            for (const DomainRow& row : domainTable())
                if (row.provider.name == QLatin1String(name)) return row.provider;
            return APIProvider{};
        };
        return QList<HostRow>{
            {QStringLiteral("api.anthropic.com"), named("Anthropic")},
            {QStringLiteral("api.openai.com"), named("OpenAI")},
            {QStringLiteral("generativelanguage.googleapis.com"), named("Gemini")},
            {QStringLiteral("api.x.ai"), named("xAI")},
            {QStringLiteral("api.mistral.ai"), named("Mistral")},
            {QStringLiteral("api.groq.com"), named("Groq")},
            {QStringLiteral("api.deepseek.com"), named("DeepSeek")},
            {QStringLiteral("openrouter.ai"), named("OpenRouter")},
            {QStringLiteral("api.cohere.com"), named("Cohere")},
        };
    }();
    return rows;
}

const QList<APIProvider::BlockRow>& APIProvider::addressBlocks() {
    static const QList<BlockRow> rows = {{QStringLiteral("160.79.104.0/23"), domainTable().first().provider}};
    return rows;
}

std::optional<APIProvider> APIProvider::forHost(const QString& host) {
    const QString name = host.toLower();
    const DomainRow* best = nullptr;
    for (const DomainRow& row : domainTable()) {
        // The dot check keeps the match on whole labels: "notopenai.com" ends with "openai.com",
        // but a "t" stands before it, so it fails. The size check comes first so that the index
        // cannot drop below zero.
        const bool matches = name == row.domain ||
                             (name.endsWith(row.domain) && name.size() > row.domain.size() &&
                              name.at(name.size() - row.domain.size() - 1) == QLatin1Char('.'));
        // "api.openai.azure.com" matches both "azure.com" (9 characters) and "openai.azure.com"
        // (16); the longer one wins, so the specific service beats the general cloud row.
        if (matches && (!best || row.domain.size() > best->domain.size())) best = &row;
    }
    if (!best) return std::nullopt;
    return best->provider;
}

std::optional<quint32> APIProvider::parseIPv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    quint32 value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        // Decimal digits only: no sign, no spaces.
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const uint n = part.toUInt(&ok, 10);
        // Digits too long for a uint clear ok. The limit of 255 keeps a part within its own byte,
        // so it cannot spill into the parts already shifted up.
        if (!ok || n > 255) return std::nullopt;
        value = (value << 8) | n;
    }
    return value;
}

std::optional<APIProvider> APIProvider::forAddress(const QString& address) {
    const auto ip = parseIPv4(address);
    if (!ip) return std::nullopt;
    for (const BlockRow& row : addressBlocks()) {
        const QStringList parts = row.block.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() != 2) continue;
        const auto base = parseIPv4(parts[0]);
        bool ok = false;
        const uint prefix = parts[1].toUInt(&ok, 10);
        // A malformed row is skipped and the search goes on. A prefix above 32 has to stop here,
        // as the unsigned subtraction below would wrap.
        if (!base || !ok || prefix > 32) continue;
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        if ((*ip & mask) == (*base & mask)) return row.provider;
    }
    return std::nullopt;
}

} // namespace kestrova::aiusage
