#include "aiusage/ModelPricing.h"
#include "aiusage/ModelRate.h"
#include "aiusage/ProviderAccount.h"
#include "aiusage/ProviderUsageSnapshot.h"
#include "aiusage/TranscriptSource.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kestrova::aiusage;

namespace {

TEST(TranscriptSourceTest, BuiltInHasTheFixedIdWhateverTheHome) {
    const QByteArray home = qgetenv("HOME");
    const TranscriptSource a = TranscriptSource::builtIn();
    qputenv("HOME", "/nonexistent/elsewhere");
    const TranscriptSource b = TranscriptSource::builtIn();
    qputenv("HOME", home);
    EXPECT_EQ(a.id, QUuid(QStringLiteral("00000000-0000-0000-0000-00000000C1A0")));
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.path, "/nonexistent/elsewhere/.claude/projects");
    EXPECT_EQ(a.name, "Claude Code");
    EXPECT_EQ(a.format, TranscriptFormat::claudeCode);
    EXPECT_TRUE(a.isEnabled && a.isBuiltIn);
}

TEST(TranscriptSourceTest, StoredListRoundTripsAndDecodesStrictly) {
    const QList<TranscriptSource> sources{
        TranscriptSource::builtIn(),
        {QUuid::createUuid(), "Agents", "~/agents", TranscriptFormat::automatic, false, false}};
    const QByteArray json = TranscriptSource::encodeList(sources);
    EXPECT_TRUE(json.contains("\"format\":\"auto\""));
    EXPECT_TRUE(json.contains("00000000-0000-0000-0000-00000000C1A0")) << "ids are written in upper case";
    EXPECT_EQ(TranscriptSource::decodeList(json), sources);

    const QByteArray good =
        R"({"id":"00000000-0000-0000-0000-00000000c1a0","name":"n","path":"/p","format":"generic","isEnabled":true,"isBuiltIn":false,"extra":1})";
    ASSERT_TRUE(TranscriptSource::decodeList("[" + good + "]"));
    EXPECT_EQ(TranscriptSource::decodeList("[" + good + "]")->front().id, TranscriptSource::builtInId);
    const char* bad[] = {
        R"([{"id":"00000000-0000-0000-0000-00000000C1A0","name":"n","path":"/p","format":"ClaudeCode","isEnabled":true,"isBuiltIn":false}])",
        R"([{"id":"00000000-0000-0000-0000-00000000C1A0","name":"n","path":"/p","format":"generic","isEnabled":true}])",
        R"([{"id":"not-a-uuid","name":"n","path":"/p","format":"generic","isEnabled":true,"isBuiltIn":false}])",
        R"([{"id":"00000000-0000-0000-0000-00000000C1A0","name":"n","path":"/p","format":"generic","isEnabled":1,"isBuiltIn":false}])",
        R"({"id":"x"})",
        "not json",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(TranscriptSource::decodeList(QByteArray("[") + good + "," + text + "]")) << text;
        EXPECT_FALSE(TranscriptSource::decodeList(text)) << text;
    }
}

TEST(TranscriptFormatTest, RawValuesAndNames) {
    EXPECT_EQ(transcript_format::fromRawValue("auto"), TranscriptFormat::automatic);
    EXPECT_FALSE(transcript_format::fromRawValue("Auto"));
    EXPECT_EQ(transcript_format::displayName(TranscriptFormat::claudeCode), "Claude Code (JSONL)");
    EXPECT_EQ(transcript_format::displayName(TranscriptFormat::generic), "Generic JSONL");
    EXPECT_EQ(transcript_format::displayName(TranscriptFormat::automatic), "Detect automatically");
}

TEST(ProviderAccountTest, KeyShapeCheck) {
    const struct {
        ProviderKind kind;
        QString key;
        bool accepted;
    } cases[] = {
        {ProviderKind::anthropic, "sk-ant-" + QString(13, 'a'), false}, // 20 characters
        {ProviderKind::anthropic, "sk-ant-" + QString(14, 'a'), true},  // 21
        {ProviderKind::anthropic, "  sk-ant-" + QString(14, 'a') + "\n", true},
        {ProviderKind::anthropic, "  sk-ant-" + QString(13, 'a') + "\n", false},
        {ProviderKind::anthropic, "sk-proj-" + QString(20, 'a'), false},
        {ProviderKind::anthropic, "SK-ANT-" + QString(20, 'a'), false},
        {ProviderKind::openai, "sk-admin-" + QString(20, 'a'), true},
        {ProviderKind::openai, "sk-ant-" + QString(20, 'a'), true},
        {ProviderKind::openai, "Sk-" + QString(20, 'a'), false},
        {ProviderKind::openai, "sk-" + QString(16, 'a') + QString::fromUtf8("e\u0301"),
         false}, // 21 code units, 20 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(provider_kind::acceptsKey(c.kind, c.key), c.accepted) << c.key.toStdString();
}

TEST(ProviderAccountTest, StoredListAndKeychainAccount) {
    const ProviderAccount account{QUuid::createUuid(), ProviderKind::openai, "Work", true, 30};
    EXPECT_EQ(account.keychainAccount(), "openai." + account.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(ProviderAccount::decodeList(ProviderAccount::encodeList({account})),
              QList<ProviderAccount>{account});

    const QByteArray head =
        R"([{"id":"3F2A0000-0000-4000-8000-000000000001","kind":"anthropic","name":"A","isEnabled":true,"lookbackDays":)";
    ASSERT_TRUE(ProviderAccount::decodeList(head + "90}]"));
    EXPECT_EQ(ProviderAccount::decodeList(head + "90}]")->front().lookbackDays, 90)
        << "not clamped when read";
    EXPECT_EQ(ProviderAccount::decodeList(head + "30.0}]")->front().lookbackDays, 30);
    EXPECT_FALSE(ProviderAccount::decodeList(head + "30.5}]"));
    EXPECT_FALSE(ProviderAccount::decodeList(head + "\"30\"}]"));
    EXPECT_FALSE(ProviderAccount::decodeList(
        R"([{"id":"3F2A0000-0000-4000-8000-000000000001","kind":"Anthropic","name":"A","isEnabled":true,"lookbackDays":1}])"));

    EXPECT_EQ(provider_kind::adminKeysPage(ProviderKind::anthropic).right(20), "/settings/admin-keys");
    EXPECT_TRUE(
        provider_kind::adminKeysPage(ProviderKind::openai).endsWith("/settings/organization/admin-keys"));
}

TEST(ModelRateTest, StoredListKeepsValuesAsStored) {
    const ModelRate rate{QUuid::createUuid(), "GPT-5", 1.25, 10};
    EXPECT_EQ(ModelRate::decodeList(ModelRate::encodeList({rate})), QList<ModelRate>{rate});
    EXPECT_FALSE(ModelRate::decodeList(
        R"([{"id":"3F2A0000-0000-4000-8000-000000000001","prefix":"x","inputPerMillion":"1","outputPerMillion":2}])"));
}

TEST(ProviderUsageSnapshotTest, MonthCostCountsBucketsTouchingTheMonthBeforeNow) {
    const QTimeZone zone("Europe/Berlin");
    const QDateTime monthStart(QDate(2026, 3, 1), QTime(0, 0), zone);
    const QDateTime now = monthStart.addSecs(10 * 3600);
    ProviderUsageSnapshot s;
    s.daily = {{monthStart.addSecs(-23 * 3600), 0, 0, 0, 0, 1.0}, // straddles the start: counts whole
               {monthStart.addSecs(-24 * 3600), 0, 0, 0, 0, 2.0}, // ends exactly at it: not
               {now.addSecs(3600), 0, 0, 0, 0, 4.0},              // after now: not
               {monthStart.addSecs(3600), 0, 0, 0, 0, 8.0}};
    EXPECT_DOUBLE_EQ(s.monthCost(now, zone), 9.0);
    EXPECT_DOUBLE_EQ(ProviderUsageSnapshot{}.monthCost(now, zone), 0.0);
}

TEST(ProviderUsageSnapshotTest, UnpricedTokensFollowTheRates) {
    ProviderUsageSnapshot s;
    EXPECT_EQ(s.unpricedTokens(), 0);
    s.byModel = {{"claude-sonnet-4-5", 1, 2, 3, 4, 0}, {"gpt-5", 10, 20, 30, 40, 0}};
    EXPECT_EQ(s.totalTokens(), 110);
    EXPECT_EQ(s.unpricedTokens(), 100);
    ModelPricing::installOverrides({{"gpt-5", {1.25, 10}}});
    EXPECT_EQ(s.unpricedTokens(), 0);
    ModelPricing::installOverrides({});
    s.byModel = {{"m", INT64_MAX, INT64_MAX, 0, 0, 0}};
    EXPECT_EQ(s.totalTokens(), INT64_MAX);
}

} // namespace
