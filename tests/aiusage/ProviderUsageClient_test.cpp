#include "aiusage/ProviderUsageClient.h"

#include "LoopbackHttpServer.h"
#include "aiusage/ModelPricing.h"
#include "core/Iso8601.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::aiusage;
using Client = ProviderUsageClient;
using Kind = ProviderUsageClient::Failure::Kind;
using Server = test::LoopbackHttpServer;
using Reply = test::LoopbackHttpServer::Reply;

namespace {

const QDateTime fixedNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
const QString adminKey = QStringLiteral("sk-ant-admin01-SECRET-abcdef");

ProviderAccount account(ProviderKind kind, std::int64_t days = 7) {
    return {QUuid::createUuid(), kind, kind == ProviderKind::openai ? "Lab" : "Team", true, days};
}

Client::Options optionsFor(const QString& base) {
    Client::Options o;
    o.anthropicBase = QUrl(base);
    o.openaiBase = QUrl(base);
    o.timeoutMs = 5000;
    o.now = [] { return fixedNow; };
    return o;
}

Client::Result fetch(const Client::Options& options, const ProviderAccount& a,
                     const QString& key = adminKey) {
    Client client(options);
    std::optional<Client::Result> result;
    client.fetch(a, key, nullptr, [&](Client::Result r) { result = std::move(r); });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 15000))
        return {std::nullopt, std::nullopt, "no answer in 15 s"};
    return *result;
}

QString failureText(Kind kind) {
    return Client::Failure{kind, 0, std::nullopt}.errorDescription();
}

const nlohmann::json absent(nlohmann::json::value_t::discarded);

QByteArray page(const nlohmann::json& data, const nlohmann::json& hasMore = false,
                const nlohmann::json& next = nullptr) {
    nlohmann::json body{{"data", data}, {"has_more", hasMore}};
    if (!next.is_discarded()) body["next_page"] = next;
    return QByteArray::fromStdString(body.dump());
}

const nlohmann::json anthropicDay = {
    {"starting_at", "2026-03-09T00:00:00Z"},
    {"ending_at", "2026-03-10T00:00:00Z"},
    {"results",
     {{{"uncached_input_tokens", 1000},
       {"cache_creation", {{"ephemeral_5m_input_tokens", 400}, {"ephemeral_1h_input_tokens", 300}}},
       {"cache_read_input_tokens", 200},
       {"output_tokens", 100},
       {"model", "claude-sonnet-4-5-20250929"}}}}};

TEST(ProviderUsageClient, AnthropicReportIsAskedForExactlyAndReadIntoASnapshot) {
    const nlohmann::json data = {
        {{"starting_at", "2026-03-10T00:00:00.000Z"}, {"results", nlohmann::json::array()}},
        anthropicDay,
        {{"results", {{{"output_tokens", 5}, {"model", "claude-haiku-4"}}}}}, // no start: skipped whole
        {{"starting_at", "2026-03-08T00:00:00Z"},
         {"results",
          {{{"uncached_input_tokens", 10}, {"output_tokens", "9"}, {"model", nullptr}},
           {{"uncached_input_tokens", 2000000}, {"model", "claude-haiku-4"}}}}},
    };
    Server server(200, page(data));
    const ProviderAccount a = account(ProviderKind::anthropic, 7);
    const Client::Result result = fetch(optionsFor(server.base()), a);
    ASSERT_TRUE(result.ok()) << result.errorText().toStdString();

    ASSERT_EQ(server.requestCount(), 1);
    const Server::Request& r = server.requests().front();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/v1/organizations/usage_report/messages");
    const QString start = core::formatIso8601(Client::windowStart(fixedNow, 7));
    EXPECT_EQ(r.query,
              (QList<std::pair<QString, QString>>{
                  {"starting_at", start}, {"bucket_width", "1d"}, {"group_by[]", "model"}, {"limit", "31"}}));
    EXPECT_EQ(r.header("x-api-key"), adminKey.toUtf8());
    EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(r.headers.contains("authorization"));

    const ProviderUsageSnapshot& s = *result.snapshot;
    EXPECT_EQ(s.accountID, a.id);
    EXPECT_EQ(s.kind, ProviderKind::anthropic);
    EXPECT_EQ(s.accountName, "Team");
    EXPECT_EQ(s.fetchedAt, fixedNow);
    ASSERT_EQ(s.daily.size(), 3);
    EXPECT_EQ(s.daily[0].start, QDateTime(QDate(2026, 3, 8), QTime(0, 0), Qt::UTC)) << "earliest first";
    EXPECT_EQ(s.daily[2].start, QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC))
        << "fractional seconds read";
    EXPECT_EQ(s.daily[2], (ProviderUsageBucket{s.daily[2].start, 0, 0, 0, 0, 0}))
        << "no results: a day of zeros";
    const ProviderUsageBucket& day = s.daily[1];
    EXPECT_EQ(day.inputTokens, 1000);
    EXPECT_EQ(day.outputTokens, 100);
    EXPECT_EQ(day.cacheReadTokens, 200);
    EXPECT_EQ(day.cacheWriteTokens, 700);
    // Sonnet at 3/15: 1000 in, 100 out, 200 cache reads at a tenth, 400 at 1.25 and 300 at twice the input
    // rate.
    const double sonnet = (1000 * 3 + 100 * 15 + 200 * 0.3 + 400 * 3.75 + 300 * 6) / 1e6;
    EXPECT_DOUBLE_EQ(day.cost, sonnet);

    ASSERT_EQ(s.byModel.size(), 3);
    EXPECT_EQ(s.byModel[0].model, "claude-haiku-4"); // 2 M input at 1 $/M, the dearest
    EXPECT_DOUBLE_EQ(s.byModel[0].cost, 2.0);
    EXPECT_EQ(s.byModel[1].model, "claude-sonnet-4-5-20250929");
    EXPECT_EQ(s.byModel[1].cacheWriteTokens, 700);
    EXPECT_EQ(s.byModel[2], (ProviderModelUsage{"unknown", 10, 0, 0, 0, 0}))
        << "a string count is 0; no model text";
}

TEST(ProviderUsageClient, OpenAIReportIsAskedForExactlyAndCachedInputIsTakenOut) {
    const nlohmann::json data = {
        {{"start_time", 1773014400.5},
         {"results",
          {{{"input_tokens", 100}, {"input_cached_tokens", 150}, {"output_tokens", 7}, {"model", "gpt-4o"}},
           {{"input_tokens", 1000},
            {"input_cached_tokens", 100},
            {"input_tokens_details", {{"cached_tokens", 50}}},
            {"output_tokens", 20},
            {"model", "o3-mini"}}}}},
        {{"start_time", "1773100800"}, {"results", {{{"input_tokens", 5}}}}}, // start not a number: skipped
    };
    Server server(200, page(data));
    const Client::Result result = fetch(optionsFor(server.base()), account(ProviderKind::openai, 45));
    ASSERT_TRUE(result.ok()) << result.errorText().toStdString();
    const Server::Request& r = server.requests().front();
    EXPECT_EQ(r.path, "/v1/organization/usage/completions");
    EXPECT_EQ(r.query,
              (QList<std::pair<QString, QString>>{
                  {"start_time", QString::number(Client::windowStart(fixedNow, 31).toSecsSinceEpoch())},
                  {"bucket_width", "1d"},
                  {"group_by[]", "model"},
                  {"limit", "31"}}));
    EXPECT_EQ(r.header("authorization"), "Bearer " + adminKey.toUtf8());
    EXPECT_FALSE(r.headers.contains("x-api-key"));

    const ProviderUsageSnapshot& s = *result.snapshot;
    ASSERT_EQ(s.daily.size(), 1);
    EXPECT_EQ(s.daily[0].start.toMSecsSinceEpoch(), 1773014400500);
    EXPECT_EQ(s.daily[0].cacheWriteTokens, 0);
    ASSERT_EQ(s.byModel.size(), 2);
    // Neither model has a price: both cost 0 and the larger token total comes first.
    EXPECT_EQ(s.byModel[0], (ProviderModelUsage{"o3-mini", 850, 20, 150, 0, 0}));
    EXPECT_EQ(s.byModel[1], (ProviderModelUsage{"gpt-4o", 0, 7, 150, 0, 0}))
        << "input below cached reads as 0";
}

TEST(ProviderUsageClient, PagingFollowsNextPageOnlyWhileTheReportSaysSoAndAtMostTenTimes) {
    const QString token = "page_MjAy+NS0w/NS0x=";
    const nlohmann::json day = anthropicDay;
    const struct {
        const char* name;
        nlohmann::json hasMore, next;
        qsizetype requests;
    } stops[] = {
        {"next_page missing", true, absent, 1}, {"next_page null", true, nullptr, 1},
        {"next_page empty", true, "", 1},       {"has_more a string", "true", "tok", 1},
        {"has_more false", false, "tok", 1},    {"one more page", true, token.toStdString(), 2},
    };
    for (const auto& c : stops) {
        Server server([&](const Server::Request& r) {
            if (r.hasQueryItem("page")) return Reply::json(200, page(nlohmann::json::array({day})));
            return Reply::json(200, page(nlohmann::json::array({day}), c.hasMore, c.next));
        });
        const Client::Result result = fetch(optionsFor(server.base()), account(ProviderKind::anthropic));
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(server.requestCount(), c.requests) << c.name;
        EXPECT_EQ(result.snapshot->daily.size(), c.requests) << c.name;
        EXPECT_EQ(result.snapshot->byModel.size(), 1) << "pages merge per model: " << c.name;
        EXPECT_EQ(result.snapshot->byModel[0].inputTokens, 1000 * c.requests) << c.name;
        if (c.requests == 2) {
            const Server::Request& second = server.requests().at(1);
            EXPECT_FALSE(server.requests().front().hasQueryItem("page"));
            EXPECT_EQ(second.query.mid(0, 4), server.requests().front().query) << "every item repeated";
            EXPECT_EQ(second.query.back(), (std::pair<QString, QString>{"page", token}));
        }
    }
    {
        int n = 0;
        Server endless([&](const Server::Request&) {
            return Reply::json(200, page(nlohmann::json::array({day}), true, "p" + std::to_string(++n)));
        });
        const Client::Result result = fetch(optionsFor(endless.base()), account(ProviderKind::openai));
        EXPECT_EQ(endless.requestCount(), 10) << "an eleventh page is never asked for";
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(endless.requests().back().queryValue("page"), "p9");
    }
    {
        Server failing([&](const Server::Request& r) {
            if (r.queryValue("page") == "p2")
                return Reply::json(500, R"({"error":{"message":"page three broke"}})");
            return Reply::json(
                200, page(nlohmann::json::array({day}), true, r.hasQueryItem("page") ? "p2" : "p1"));
        });
        const Client::Result result = fetch(optionsFor(failing.base()), account(ProviderKind::anthropic));
        EXPECT_EQ(failing.requestCount(), 3);
        EXPECT_FALSE(result.snapshot.has_value()) << "nothing of the first two pages survives";
        EXPECT_EQ(result.errorText(), "HTTP 500: page three broke");
    }
}

TEST(ProviderUsageClient, StatusesAndUnreadableBodiesGiveTheirTexts) {
    const QString malformed = failureText(Kind::malformed);
    const auto count = [](const char* number) {
        return QByteArray(R"({"data":[{"starting_at":"2026-03-09T00:00:00Z","results":[{"output_tokens":)") +
               number + R"(,"model":"m"}]}]})";
    };
    const struct {
        int status;
        QByteArray body;
        QString text;
    } cases[] = {
        {401, R"({"error":{"message":"invalid x-api-key"}})", failureText(Kind::unauthorised)},
        {403, "{}", failureText(Kind::forbidden)},
        {429, "{}", failureText(Kind::rateLimited)},
        {500, R"({"type":"error","error":{"type":"api_error","message":"Internal trouble"}})",
         "HTTP 500: Internal trouble"},
        {500, R"({"error":{"type":"api_error"}})", "HTTP 500"},
        {404, R"({"error":"not found"})", "HTTP 404"},
        {502, "<html><body>Bad gateway</body></html>", "HTTP 502"},
        {200, "[]", malformed},
        {200, "not json at all", malformed},
        {200, "", malformed},
        {200, count("18446744073709551616"), malformed}, // 2^64
        {200, count("9223372036854775808"), malformed},  // 2^63
        {200, count("1e300"), malformed},
        {200, count("9223372036854775807},{\"output_tokens\":1"), malformed}, // the day's sum overflows
        {200, count("12.9"), ""}, // a fraction is dropped: read fine
    };
    for (const auto& c : cases) {
        Server server(c.status, c.body);
        const Client::Result result = fetch(optionsFor(server.base()), account(ProviderKind::anthropic));
        EXPECT_EQ(result.errorText(), c.text) << c.status << " " << c.body.constData();
        if (c.text.isEmpty()) {
            EXPECT_EQ(result.snapshot->byModel.value(0).outputTokens, 12);
        }
    }
    {
        Server server(200, page(nlohmann::json::array({anthropicDay})));
        Client::Options small = optionsFor(server.base());
        small.maxBodyBytes = 64;
        EXPECT_EQ(fetch(small, account(ProviderKind::anthropic)).errorText(), malformed)
            << "bodies are capped";
    }
}

TEST(ProviderUsageClient, TransportFailuresGiveThePlatformsWords) {
    {
        Server server([](const Server::Request&) {
            return Reply{200,
                         page(nlohmann::json::array({anthropicDay})),
                         "application/json",
                         {},
                         Reply::Mode::closeMidBody};
        });
        const Client::Result result = fetch(optionsFor(server.base()), account(ProviderKind::anthropic));
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.transportError || result.errorText() == failureText(Kind::malformed))
            << result.errorText().toStdString();
    }
    {
        Server silent([](const Server::Request&) { return Reply::silent(); });
        Client::Options quick = optionsFor(silent.base());
        quick.timeoutMs = 200;
        const Client::Result result = fetch(quick, account(ProviderKind::openai));
        ASSERT_TRUE(result.transportError.has_value()) << result.errorText().toStdString();
        EXPECT_FALSE(result.transportError->isEmpty());
        EXPECT_EQ(silent.requestCount(), 1);
    }
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        const Client::Result result = fetch(optionsFor(base), account(ProviderKind::openai));
        ASSERT_TRUE(result.transportError.has_value());
        EXPECT_TRUE(result.transportError->contains("refused", Qt::CaseInsensitive))
            << result.transportError->toStdString();
    }
}

TEST(ProviderUsageClient, TheKeyGoesOnlyToHttpsOrLoopbackAndNeverToAnotherOrigin) {
    const struct {
        const char* base;
        bool accepted;
    } bases[] = {
        {"https://api.anthropic.com", true},
        {"HTTPS://api.openai.com/", true},
        {"http://127.0.0.1:8080", true},
        {"http://[::1]:8080", true},
        {"http://localhost:8080", false},
        {"http://api.anthropic.com", false},
        {"http://10.0.0.1", false},
        {"ftp://api.anthropic.com", false},
        {"https://", false},
        {"https://user:pw@api.anthropic.com", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& b : bases)
        EXPECT_EQ(Client::acceptsBase(QUrl(b.base)), b.accepted) << b.base;
    EXPECT_EQ(fetch(optionsFor("http://192.0.2.1:9"), account(ProviderKind::anthropic)).errorText(),
              failureText(Kind::malformed));

    Server elsewhere(200, page(nlohmann::json::array({anthropicDay})));
    for (int status : {301, 302, 307, 308}) {
        Server hostile([&](const Server::Request& r) {
            return Reply::redirect(status, elsewhere.url(r.path + "?" + r.queryValue("starting_at")));
        });
        const Client::Result result = fetch(optionsFor(hostile.base()), account(ProviderKind::anthropic));
        EXPECT_FALSE(result.ok()) << status;
        EXPECT_EQ(hostile.requestCount(), 1);
    }
    EXPECT_EQ(elsewhere.requestCount(), 0) << "the other port never sees the key";

    // A redirect on the same origin is followed, with the key.
    Server moving([](const Server::Request& r) {
        if (r.path == "/moved") return Reply::json(200, page(nlohmann::json::array({anthropicDay})));
        return Reply::redirect(307, "/moved");
    });
    const Client::Result moved = fetch(optionsFor(moving.base()), account(ProviderKind::anthropic));
    EXPECT_TRUE(moved.ok()) << moved.errorText().toStdString();
    ASSERT_EQ(moving.requestCount(), 2);
    EXPECT_EQ(moving.requests().at(1).header("x-api-key"), adminKey.toUtf8());
}

TEST(ProviderUsageClient, NothingOfARequestIsLogged) {
    static QStringList messages;
    messages.clear();
    QLoggingCategory::setFilterRules("*.debug=true");
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
    Server other(200, "{}");
    Server server([&](const Server::Request& r) {
        if (r.queryValue("limit") == "31" && !r.hasQueryItem("page"))
            return Reply::json(200, page(nlohmann::json::array({anthropicDay}), true, "p1"));
        return Reply::redirect(302, other.url("/steal"));
    });
    fetch(optionsFor(server.base()), account(ProviderKind::anthropic));
    Server rejecting(401, "{}");
    fetch(optionsFor(rejecting.base()), account(ProviderKind::openai));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("");
    for (const QString& m : messages) {
        EXPECT_FALSE(m.contains("SECRET")) << m.toStdString();
        EXPECT_FALSE(m.contains("usage_report")) << m.toStdString();
    }
}

// Run again under TZ=Europe/Berlin and TZ=America/Los_Angeles (see CMakeLists.txt).
TEST(ProviderWindow, StartsAtALocalMidnightCountedInCalendarDays) {
    const QByteArray zone = qgetenv("TZ");
    const struct {
        QDateTime now;
        std::int64_t days;
        const char* berlin;
        const char* losAngeles;
    } cases[] = {
        // Berlin is an hour east of UTC: the window starts at 23:00 of the previous UTC day.
        {fixedNow, 1, "2026-03-09T23:00:00Z", "2026-03-10T07:00:00Z"},
        {fixedNow, 0, "2026-03-09T23:00:00Z", "2026-03-10T07:00:00Z"},
        // Los Angeles moved to summer time on 8 March: six days back is still winter time.
        {fixedNow, 7, "2026-03-03T23:00:00Z", "2026-03-04T08:00:00Z"},
        {fixedNow, 45, "2026-02-07T23:00:00Z", "2026-02-08T08:00:00Z"},
        // Berlin moved to summer time on 29 March.
        {QDateTime(QDate(2026, 3, 30), QTime(10, 0), Qt::UTC), 2, "2026-03-28T23:00:00Z",
         "2026-03-29T07:00:00Z"},
    };
    for (const auto& c : cases) {
        const QDateTime start = Client::windowStart(c.now, c.days);
        EXPECT_EQ(start.toLocalTime().time(), QTime(0, 0)) << zone.constData();
        const qint64 n = std::clamp<std::int64_t>(c.days, 1, 31);
        EXPECT_EQ(start.toLocalTime().date().daysTo(c.now.toLocalTime().date()), n - 1);
        if (zone == "Europe/Berlin") {
            EXPECT_EQ(core::formatIso8601(start), c.berlin);
        }
        if (zone == "America/Los_Angeles") {
            EXPECT_EQ(core::formatIso8601(start), c.losAngeles);
        }
    }
    // On the wire: UTC, whole seconds, "Z"; the OpenAI form is the same instant in seconds.
    Server server(200, page(nlohmann::json::array()));
    const Client::Result result = fetch(optionsFor(server.base()), account(ProviderKind::anthropic, 7));
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.snapshot->daily.isEmpty());
    EXPECT_TRUE(result.snapshot->byModel.isEmpty());
    const QString sent = server.requests().front().queryValue("starting_at");
    if (zone == "Europe/Berlin") {
        EXPECT_EQ(sent, "2026-03-03T23:00:00Z");
    }
    if (zone == "America/Los_Angeles") {
        EXPECT_EQ(sent, "2026-03-04T08:00:00Z");
    }
    EXPECT_EQ(core::parseIso8601(sent), Client::windowStart(fixedNow, 7));
}

} // namespace
