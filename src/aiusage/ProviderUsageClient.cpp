#include "aiusage/ProviderUsageClient.h"

#include "core/BoundedGet.h"
#include "core/Iso8601.h"

#include "aiusage/LedgerCheckpoint.h"
#include "aiusage/LedgerRollups.h"
#include "aiusage/Saturating.h"
#include "core/WorkPool.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace kestrova::aiusage {
namespace {

using json = nlohmann::json;

// A report's number does not fit, or a sum of them would not: the whole response is unreadable.
struct Overflow {};

std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) throw Overflow{};
    return out;
}

std::int64_t checkedSub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) throw Overflow{};
    return out;
}

// A count: the integer value of a number, the fraction dropped; anything that is not a number is 0.
std::int64_t count(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw Overflow{};
        return static_cast<std::int64_t>(u);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        const double d = std::trunc(it->get<double>());
        // 2^63 itself is out of range; the test is written so that infinities fail it too.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) throw Overflow{};
        return static_cast<std::int64_t>(d);
    }
    return 0;
}

// An array whose every element is an object, else nothing.
const json* arrayOfObjects(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return nullptr;
    for (const json& element : *it)
        if (!element.is_object()) return nullptr;
    return &*it;
}

QString modelOf(const json& result) {
    const auto it = result.find("model");
    if (it == result.end() || !it->is_string()) return QStringLiteral("unknown");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> nextPageOf(const json& page) {
    const auto more = page.find("has_more");
    const auto next = page.find("next_page");
    if (more == page.end() || !more->is_boolean() || !more->get<bool>()) return std::nullopt;
    if (next == page.end() || !next->is_string() || next->get<std::string>().empty()) return std::nullopt;
    return QString::fromStdString(next->get<std::string>());
}

struct Counts {
    std::int64_t input = 0, output = 0, cacheRead = 0, write5m = 0, write1h = 0;
};

void addResult(const QString& model, const Counts& c, ProviderUsageBucket& bucket, std::int64_t& bucket5m,
               std::int64_t& bucket1h, QHash<QString, ProviderUsageClient::Accumulator>& byModel) {
    TokenCounts priced;
    priced.input = c.input;
    priced.output = c.output;
    priced.cacheRead = c.cacheRead;
    priced.cacheWrite5m = c.write5m;
    priced.cacheWrite1h = c.write1h;
    const double cost = rollups::costOf(model, priced);
    bucket.inputTokens = checkedAdd(bucket.inputTokens, c.input);
    bucket.outputTokens = checkedAdd(bucket.outputTokens, c.output);
    bucket.cacheReadTokens = checkedAdd(bucket.cacheReadTokens, c.cacheRead);
    bucket5m = checkedAdd(bucket5m, c.write5m);
    bucket1h = checkedAdd(bucket1h, c.write1h);
    bucket.cost += cost;
    ProviderUsageClient::Accumulator& sum = byModel[model];
    sum.input = checkedAdd(sum.input, c.input);
    sum.output = checkedAdd(sum.output, c.output);
    sum.cacheRead = checkedAdd(sum.cacheRead, c.cacheRead);
    sum.write5m = checkedAdd(sum.write5m, c.write5m);
    sum.write1h = checkedAdd(sum.write1h, c.write1h);
    sum.cost += cost;
}

// Both reports share one shape: "data" buckets holding "results"; they differ in the bucket's start
// and in the members of a result.
template <typename StartOf, typename CountsOf>
std::optional<ProviderUsageClient::Page> parsePage(const json& page, StartOf startOf, CountsOf countsOf) {
    ProviderUsageClient::Page out;
    try {
        if (!page.is_object()) return out;
        out.nextPage = nextPageOf(page);
        const json* data = arrayOfObjects(page, "data");
        if (!data) return out;
        for (const json& entry : *data) {
            const std::optional<QDateTime> start = startOf(entry);
            if (!start) continue;
            ProviderUsageBucket bucket;
            bucket.start = *start;
            std::int64_t write5m = 0, write1h = 0;
            if (const json* results = arrayOfObjects(entry, "results"))
                for (const json& result : *results)
                    addResult(modelOf(result), countsOf(result), bucket, write5m, write1h, out.byModel);
            bucket.cacheWriteTokens = checkedAdd(write5m, write1h);
            out.buckets.append(bucket);
        }
    } catch (const Overflow&) {
        return std::nullopt;
    }
    return out;
}

std::optional<QDateTime> anthropicStart(const json& bucket) {
    const auto it = bucket.find("starting_at");
    if (it == bucket.end() || !it->is_string()) return std::nullopt;
    return core::parseIso8601(QString::fromStdString(it->get<std::string>()));
}

std::optional<QDateTime> openaiStart(const json& bucket) {
    const auto it = bucket.find("start_time");
    if (it == bucket.end() || !it->is_number()) return std::nullopt;
    const double seconds = it->get<double>();
    // Years 1 to 9999, as every other date the program reads.
    if (!(seconds >= -62135596800.0 && seconds <= 253402300799.0)) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC);
}

Counts anthropicCounts(const json& result) {
    Counts c;
    c.input = count(result, "uncached_input_tokens");
    c.output = count(result, "output_tokens");
    c.cacheRead = count(result, "cache_read_input_tokens");
    if (const auto it = result.find("cache_creation"); it != result.end() && it->is_object()) {
        c.write5m = count(*it, "ephemeral_5m_input_tokens");
        c.write1h = count(*it, "ephemeral_1h_input_tokens");
    }
    return c;
}

Counts openaiCounts(const json& result) {
    Counts c;
    c.cacheRead = count(result, "input_cached_tokens");
    if (const auto it = result.find("input_tokens_details"); it != result.end() && it->is_object())
        c.cacheRead = checkedAdd(c.cacheRead, count(*it, "cached_tokens"));
    const std::int64_t uncached = checkedSub(count(result, "input_tokens"), c.cacheRead);
    c.input = uncached < 1 ? 0 : uncached;
    c.output = count(result, "output_tokens");
    return c;
}

std::optional<QString> errorMessage(const QByteArray& body) {
    const json doc = json::parse(body.begin(), body.end(), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    const auto error = doc.find("error");
    if (error == doc.end() || !error->is_object()) return std::nullopt;
    const auto message = error->find("message");
    if (message == error->end() || !message->is_string()) return std::nullopt;
    return QString::fromStdString(message->get<std::string>());
}

// What a 2xx body gives: a page, or the malformed failure.
std::optional<ProviderUsageClient::Page> readPage(ProviderKind kind, const QByteArray& body) {
    const json doc = json::parse(body.begin(), body.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return kind == ProviderKind::openai ? ProviderUsageClient::parseOpenAI(doc)
                                        : ProviderUsageClient::parseAnthropic(doc);
}

// QNAM reports an HTTP status as an error too; these are the errors that mean the exchange itself failed.
ProviderUsageClient::Failure failure(ProviderUsageClient::Failure::Kind kind) {
    return {kind, 0, std::nullopt};
}

} // namespace

QString ProviderUsageClient::Failure::errorDescription() const {
    switch (kind) {
    case Kind::http:
        return message ? QStringLiteral("HTTP %1: %2").arg(status).arg(*message)
                       : QStringLiteral("HTTP %1").arg(status);
    case Kind::unauthorised:
        return QStringLiteral(
            "The key was rejected (401). Usage reports need an admin key, not a standard API key.");
    case Kind::forbidden:
        return QStringLiteral(
            "The key is valid but not permitted to read usage (403). Check it has admin scope.");
    case Kind::rateLimited:
        return QStringLiteral(
            "Rate limited by the provider (429). Kestrova will try again on the next refresh.");
    case Kind::malformed:
        return QStringLiteral("The provider returned a response Kestrova could not read.");
    }
    return {};
}

QString ProviderUsageClient::Result::errorText() const {
    if (failure) return failure->errorDescription();
    if (transportError) return *transportError;
    return {};
}

struct ProviderUsageClient::Fetch {
    ProviderAccount account;
    QString key;
    QUrl base;
    QDateTime start;
    bool hasContext = false;
    QPointer<QObject> context;
    std::function<void(Result)> done;
    int sent = 0;
    std::optional<QString> page;
    QList<ProviderUsageBucket> buckets;
    QHash<QString, Accumulator> byModel;

    void finish(Result result) {
        if (hasContext && !context) return;
        if (done) done(std::move(result));
    }
    void fail(Failure f) { finish({std::nullopt, std::move(f), std::nullopt}); }
};

ProviderUsageClient::ProviderUsageClient(QObject* parent) : ProviderUsageClient(Options{}, parent) {}

ProviderUsageClient::ProviderUsageClient(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), network_(new QNetworkAccessManager(this)) {}

ProviderUsageClient::~ProviderUsageClient() = default;

bool ProviderUsageClient::acceptsBase(const QUrl& base) {
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty()) return false;
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QHostAddress address(base.host());
    return !address.isNull() && address.isLoopback();
}

QDateTime ProviderUsageClient::windowStart(const QDateTime& now, std::int64_t lookbackDays) {
    const std::int64_t n = std::clamp<std::int64_t>(lookbackDays, 1, 31);
    const QDateTime start = now.toLocalTime().date().addDays(1 - n).startOfDay();
    if (!start.isValid()) return now.addSecs(-n * 86400);
    return start;
}

std::optional<QUrl> ProviderUsageClient::requestUrl(ProviderKind kind, const QUrl& base,
                                                    const QDateTime& start,
                                                    const std::optional<QString>& page) {
    if (!acceptsBase(base) || !start.isValid()) return std::nullopt;
    QUrl url = base;
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const bool openai = kind == ProviderKind::openai;
    url.setPath(path + (openai ? QStringLiteral("/v1/organization/usage/completions")
                               : QStringLiteral("/v1/organizations/usage_report/messages")));
    QList<std::pair<QString, QString>> items{
        openai ? std::pair{QStringLiteral("start_time"), QString::number(start.toSecsSinceEpoch())}
               : std::pair{QStringLiteral("starting_at"), core::formatIso8601(start)},
        {QStringLiteral("bucket_width"), QStringLiteral("1d")},
        {QStringLiteral("group_by[]"), QStringLiteral("model")},
        {QStringLiteral("limit"), QStringLiteral("31")},
    };
    if (page) items.append({QStringLiteral("page"), *page});
    // Every name and value percent-encoded: a page token's "+" or "=" must reach the server as it is.
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    url.setFragment({});
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<ProviderUsageClient::Page> ProviderUsageClient::parseAnthropic(const nlohmann::json& page) {
    return parsePage(page, anthropicStart, anthropicCounts);
}

std::optional<ProviderUsageClient::Page> ProviderUsageClient::parseOpenAI(const nlohmann::json& page) {
    return parsePage(page, openaiStart, openaiCounts);
}

void ProviderUsageClient::fetch(const ProviderAccount& account, const QString& key, QObject* context,
                                std::function<void(Result)> done) {
    auto fetch = std::make_shared<Fetch>();
    fetch->account = account;
    fetch->key = key;
    fetch->base = account.kind == ProviderKind::openai ? options_.openaiBase : options_.anthropicBase;
    fetch->start = windowStart(options_.now(), account.lookbackDays);
    fetch->hasContext = context != nullptr;
    fetch->context = context;
    fetch->done = std::move(done);
    sendPage(std::move(fetch));
}

void ProviderUsageClient::sendPage(std::shared_ptr<Fetch> fetch) {
    const std::optional<QUrl> url = requestUrl(fetch->account.kind, fetch->base, fetch->start, fetch->page);
    if (!url) {
        fetch->fail(failure(Failure::Kind::malformed));
        return;
    }
    QNetworkRequest request(*url);
    request.setTransferTimeout(options_.timeoutMs);
    // The key is a header: a redirect may go to the same scheme, host and port only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    if (fetch->account.kind == ProviderKind::openai) {
        request.setRawHeader("Authorization", "Bearer " + fetch->key.toUtf8());
    } else {
        request.setRawHeader("x-api-key", fetch->key.toUtf8());
        request.setRawHeader("anthropic-version", "2023-06-01");
    }
    ++fetch->sent;
    core::boundedGet(*network_, request, options_.maxBodyBytes, options_.deadlineMs, this,
                     [this, fetch](const core::BoundedReply& reply) {
        if (reply.outcome == core::BoundedReply::Outcome::tooLarge) {
            fetch->fail(failure(Failure::Kind::malformed));
            return;
        }
        if (!reply.isComplete()) {
            fetch->finish({std::nullopt, std::nullopt, reply.errorString});
            return;
        }
        const int status = reply.status;
        if (status == 401) return fetch->fail(failure(Failure::Kind::unauthorised));
        if (status == 403) return fetch->fail(failure(Failure::Kind::forbidden));
        if (status == 429) return fetch->fail(failure(Failure::Kind::rateLimited));
        if (status < 200 || status > 299)
            return fetch->fail({Failure::Kind::http, status, errorMessage(reply.body)});

        // Reading the page is left to the pool; the sums come back here.
        const ProviderKind kind = fetch->account.kind;
        QtConcurrent::run(core::workPool(), [kind, body = reply.body] {
            return readPage(kind, body);
        }).then(this, [this, fetch](std::optional<Page> page) {
            if (!page) return fetch->fail(failure(Failure::Kind::malformed));
            try {
                fetch->buckets.append(page->buckets);
                for (auto it = page->byModel.cbegin(); it != page->byModel.cend(); ++it) {
                    Accumulator& sum = fetch->byModel[it.key()];
                    sum.input = checkedAdd(sum.input, it->input);
                    sum.output = checkedAdd(sum.output, it->output);
                    sum.cacheRead = checkedAdd(sum.cacheRead, it->cacheRead);
                    sum.write5m = checkedAdd(sum.write5m, it->write5m);
                    sum.write1h = checkedAdd(sum.write1h, it->write1h);
                    sum.cost += it->cost;
                }
            } catch (const Overflow&) {
                return fetch->fail(failure(Failure::Kind::malformed));
            }
            if (page->nextPage && fetch->sent < options_.maxRequests) {
                fetch->page = page->nextPage;
                sendPage(fetch);
                return;
            }
            ProviderUsageSnapshot snapshot;
            snapshot.accountID = fetch->account.id;
            snapshot.kind = fetch->account.kind;
            snapshot.accountName = fetch->account.name;
            snapshot.daily = fetch->buckets;
            std::stable_sort(
                snapshot.daily.begin(), snapshot.daily.end(),
                [](const ProviderUsageBucket& a, const ProviderUsageBucket& b) { return a.start < b.start; });
            try {
                for (auto it = fetch->byModel.cbegin(); it != fetch->byModel.cend(); ++it)
                    snapshot.byModel.append({it.key(), it->input, it->output, it->cacheRead,
                                             checkedAdd(it->write5m, it->write1h), it->cost});
            } catch (const Overflow&) {
                return fetch->fail(failure(Failure::Kind::malformed));
            }
            const auto tokens = [](const ProviderModelUsage& m) {
                return saturatingAdd(saturatingAdd(m.inputTokens, m.outputTokens),
                                     saturatingAdd(m.cacheReadTokens, m.cacheWriteTokens));
            };
            std::stable_sort(snapshot.byModel.begin(), snapshot.byModel.end(),
                             [&](const ProviderModelUsage& a, const ProviderModelUsage& b) {
                                 if (a.cost != b.cost) return a.cost > b.cost;
                                 return tokens(a) > tokens(b);
                             });
            snapshot.fetchedAt = options_.now();
            fetch->finish({std::move(snapshot), std::nullopt, std::nullopt});
        });
    });
}

} // namespace kestrova::aiusage
