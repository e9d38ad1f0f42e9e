#include "aiusage/UsageSourceStore.h"

#include "TestEnv.h"
#include "StoredCredentials.h"
#include "aiusage/ModelPricing.h"
#include "core/DiagnosticsJournal.h"
#include "core/Keychain.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"

#include <QDir>
#include <QSignalSpy>
#include <QUuid>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace kestrova;
using namespace kestrova::aiusage;
using platform::ScopedPort;
using platform::SecretStore;
using platform::fake::FakeSecretStore;

namespace {

QString unique() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class UsageSourceStoreTest : public ::testing::Test {
protected:
    UsageSourceStoreTest()
        : secrets_(std::make_shared<FakeSecretStore>()), scoped_(secrets_), savedHome_(qgetenv("HOME")),
          home_(test::tempRoot() + "/home-" + unique()),
          defaults_(
              std::make_unique<core::UserDefaults>(test::tempRoot() + "/defaults-" + unique() + ".json")) {
        QDir().mkpath(home_);
        qputenv("HOME", home_.toLocal8Bit());
    }
    ~UsageSourceStoreTest() override {
        qputenv("HOME", savedHome_);
        ModelPricing::installOverrides({});
    }

    QString folder(const QString& name) {
        QDir().mkpath(home_ + "/" + name);
        return home_ + "/" + name;
    }
    QString stored(const QString& key) const { return defaults_->jsonText(key).value_or(QString()); }

    std::shared_ptr<FakeSecretStore> secrets_;
    ScopedPort<SecretStore> scoped_;
    QByteArray savedHome_;
    QString home_;
    std::unique_ptr<core::UserDefaults> defaults_;
};

TEST_F(UsageSourceStoreTest, FirstStartHoldsTheBuiltInSourceAloneAndWritesIt) {
    UsageSourceStore store(*defaults_);
    ASSERT_EQ(store.transcriptSources(), QList<TranscriptSource>{TranscriptSource::builtIn()});
    EXPECT_EQ(TranscriptSource::decodeList(stored(UsageSourceStore::sourcesKey).toUtf8()),
              store.transcriptSources());
    EXPECT_EQ(store.transcriptSources().front().path, home_ + "/.claude/projects");
    EXPECT_TRUE(store.providers().isEmpty());
    EXPECT_TRUE(store.modelRates().isEmpty());
    EXPECT_TRUE(store.accountsWithKeys().isEmpty());
    EXPECT_TRUE(ModelPricing::overrideRates().isEmpty());
    EXPECT_FALSE(defaults_->contains(UsageSourceStore::accountsKey));
    EXPECT_FALSE(defaults_->contains(UsageSourceStore::unreadableKey(UsageSourceStore::sourcesKey)));
    EXPECT_EQ(secrets_->calls(), 0);
}

TEST_F(UsageSourceStoreTest, BuiltInSourceGoesInFrontOfStoredFoldersAndKeepsItsRules) {
    const TranscriptSource mine{QUuid::createUuid(),       "Mine", "~/agents",
                                TranscriptFormat::generic, true,   false};
    defaults_->setValue(UsageSourceStore::sourcesKey,
                        QString::fromUtf8(TranscriptSource::encodeList({mine})));
    UsageSourceStore store(*defaults_);
    ASSERT_EQ(store.transcriptSources(), (QList<TranscriptSource>{TranscriptSource::builtIn(), mine}));
    EXPECT_EQ(TranscriptSource::decodeList(stored(UsageSourceStore::sourcesKey).toUtf8()),
              store.transcriptSources());

    const TranscriptSource builtIn = store.transcriptSources().front();
    QSignalSpy writes(defaults_.get(), &core::UserDefaults::changed);
    store.removeSource(builtIn);
    store.setSourceFormat(builtIn, TranscriptFormat::generic);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(store.transcriptSources().front(), builtIn);

    store.setSourceEnabled(builtIn, false);
    const QList<TranscriptRoot> roots = store.transcriptRoots();
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots.front().id, mine.id);
    EXPECT_EQ(roots.front().url, QUrl::fromLocalFile(home_ + "/agents")) << "a leading ~ is the home folder";
    EXPECT_EQ(roots.front().label, "Mine");
    EXPECT_EQ(roots.front().format, TranscriptFormat::generic);
    EXPECT_FALSE(
        TranscriptSource::decodeList(stored(UsageSourceStore::sourcesKey).toUtf8())->front().isEnabled);

    store.removeSource(mine);
    EXPECT_EQ(store.transcriptSources().size(), 1);
}

TEST_F(UsageSourceStoreTest, AddFolderChecksInOrderAndFindsDuplicatesThroughTildeAndDotDot) {
    const QString agents = folder("agents");
    folder("agents/sub");
    test::writeFile(home_ + "/notes.txt", "x");
    const TranscriptSource tilde{QUuid::createUuid(),       "Agents", "~/agents",
                                 TranscriptFormat::generic, false,    false};
    const TranscriptSource gone{QUuid::createUuid(),       "Gone", home_ + "/gone",
                                TranscriptFormat::generic, true,   false};
    defaults_->setValue(UsageSourceStore::sourcesKey,
                        QString::fromUtf8(TranscriptSource::encodeList({tilde, gone})));
    UsageSourceStore store(*defaults_);
    const qsizetype before = store.transcriptSources().size();

    const QString notFolder = "That path is not a folder.";
    const QString listed = "That folder is already on the list.";
    const struct {
        QUrl url;
        QString message;
    } refused[] = {
        {QUrl::fromLocalFile(home_ + "/notes.txt"), notFolder},
        {QUrl::fromLocalFile(home_ + "/gone"), notFolder}, // listed, but the folder test comes first
        {QUrl("https://example.com/agents"), notFolder},
        {QUrl::fromLocalFile(agents), listed}, // listed as "~/agents", and disabled
        {QUrl::fromLocalFile(agents + "/"), listed},
        {QUrl::fromLocalFile(agents + "/sub/.."), listed},
        {QUrl::fromLocalFile(home_ + "/.claude/../agents"), listed},
    };
    for (const auto& r : refused)
        EXPECT_EQ(store.addFolder(r.url, QString("x"), TranscriptFormat::automatic), r.message)
            << r.url.toString().toStdString();
    EXPECT_EQ(store.transcriptSources().size(), before);

    // The built-in folder is listed too, once it exists.
    folder(".claude/projects");
    EXPECT_EQ(store.addFolder(QUrl::fromLocalFile(home_ + "/.claude/projects"), std::nullopt,
                              TranscriptFormat::automatic),
              listed);

    QSignalSpy changed(&store, &UsageSourceStore::transcriptSourcesChanged);
    ASSERT_EQ(store.addFolder(QUrl::fromLocalFile(folder("logs") + "/../logs/"), QString(" \t "),
                              TranscriptFormat::automatic),
              std::nullopt);
    const TranscriptSource added = store.transcriptSources().back();
    EXPECT_EQ(added.name, "logs") << "a blank name gives the folder's own";
    EXPECT_EQ(added.path, home_ + "/logs");
    EXPECT_EQ(added.format, TranscriptFormat::automatic);
    EXPECT_TRUE(added.isEnabled);
    EXPECT_FALSE(added.isBuiltIn);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(TranscriptSource::decodeList(stored(UsageSourceStore::sourcesKey).toUtf8()),
              store.transcriptSources());

    ASSERT_EQ(store.addFolder(QUrl::fromLocalFile(folder("named")), QString("\u00a0 Work\t"),
                              TranscriptFormat::generic),
              std::nullopt);
    EXPECT_EQ(store.transcriptSources().back().name, "Work");

    store.setSourceFormat(added, TranscriptFormat::claudeCode);
    EXPECT_EQ(store.transcriptSources().at(store.transcriptSources().size() - 2).format,
              TranscriptFormat::claudeCode);
}

TEST_F(UsageSourceStoreTest, RatesAreTrimmedLowerCasedSortedAndInstalled) {
    UsageSourceStore store(*defaults_);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QString prefix;
        double in, out;
        QString message;
    } refused[] = {
        {"", 1, 1, "Enter a model id or prefix."},
        {" \t ", -1, 1, "Enter a model id or prefix."}, // the prefix is checked first
        {"gpt-5", -0.01, 1, "Rates cannot be negative."},
        {"gpt-5", 1, -3, "Rates cannot be negative."},
        {"gpt-5", nan, 1, "Rates cannot be negative."},
        {"gpt-5", std::numeric_limits<double>::infinity(), 1, "Rates above $100,000 per million tokens are not accepted."},
        {"gpt-5", 1, 1e308, "Rates above $100,000 per million tokens are not accepted."},
        {"gpt-5", 100000.01, 1, "Rates above $100,000 per million tokens are not accepted."},
    };
    for (const auto& r : refused)
        EXPECT_EQ(store.upsertRate(r.prefix, r.in, r.out), r.message) << r.prefix.toStdString();
    EXPECT_TRUE(store.modelRates().isEmpty());
    EXPECT_FALSE(defaults_->contains(UsageSourceStore::ratesKey));

    ASSERT_EQ(store.upsertRate("  Claude-Opus\t", 7, 30), std::nullopt);
    ASSERT_EQ(store.modelRates().size(), 1);
    const QUuid opus = store.modelRates().front().id;
    EXPECT_EQ(store.modelRates().front().prefix, "claude-opus");
    ASSERT_EQ(store.upsertRate("CLAUDE-OPUS", 8, 32), std::nullopt);
    ASSERT_EQ(store.upsertRate("claude-sonnet", 2, 9), std::nullopt);
    ASSERT_EQ(store.upsertRate("claude-haiku", 0.5, -0.0), std::nullopt)
        << "negative zero is no negative rate";

    QStringList prefixes;
    for (const ModelRate& r : store.modelRates())
        prefixes << r.prefix;
    EXPECT_EQ(prefixes, (QStringList{"claude-haiku", "claude-opus", "claude-sonnet"}));
    EXPECT_EQ(store.modelRates().at(1).id, opus);
    EXPECT_EQ(store.modelRates().at(1).inputPerMillion, 8);
    EXPECT_EQ(ModelRate::decodeList(stored(UsageSourceStore::ratesKey).toUtf8()), store.modelRates());
    EXPECT_EQ(ModelPricing::lookup("claude-opus-4-1"), (ModelPricing{8, 32}));
    EXPECT_EQ(ModelPricing::lookup("Claude-Haiku-4-5"), (ModelPricing{0.5, 0}));

    store.removeRate(store.modelRates().at(1));
    EXPECT_EQ(ModelPricing::lookup("claude-opus-4-1"), (ModelPricing{5, 25})) << "back to the built-in price";
    UsageSourceStore reloaded(*defaults_);
    EXPECT_EQ(reloaded.modelRates(), store.modelRates());
}

// Stored rates no price can be (given to the settings file by hand, or damaged) are left out; the rest
// stand, and the list as it was is kept once before it is written again.
TEST_F(UsageSourceStoreTest, StoredRatesNoPriceCanBeAreLeftOutAndKept) {
    const QString stored =
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","prefix":"gpt-5","inputPerMillion":1.25,"outputPerMillion":10},)"
        R"({"id":"1F8FAD5B-D9CB-469F-A165-70867728950E","prefix":"huge","inputPerMillion":1e308,"outputPerMillion":1},)"
        R"({"id":"2F8FAD5B-D9CB-469F-A165-70867728950E","prefix":"minus","inputPerMillion":1,"outputPerMillion":-5}])";
    defaults_->setValue(UsageSourceStore::ratesKey, stored);
    {
        UsageSourceStore store(*defaults_);
        ASSERT_EQ(store.modelRates().size(), 1);
        EXPECT_EQ(store.modelRates().front().prefix, "gpt-5");
        EXPECT_EQ(defaults_->jsonText(UsageSourceStore::ratesKey), stored) << "nothing written on reading";
        ASSERT_EQ(store.upsertRate("claude", 3, 15), std::nullopt);
        EXPECT_EQ(defaults_->jsonText(UsageSourceStore::unreadableKey(UsageSourceStore::ratesKey)), stored);
    }
    UsageSourceStore again(*defaults_);
    EXPECT_EQ(again.modelRates().size(), 2);
    ASSERT_EQ(again.upsertRate("claude", 4, 15), std::nullopt);
    EXPECT_FALSE(defaults_->contains(UsageSourceStore::unreadableKey(UsageSourceStore::ratesKey) + ".1"));
}

TEST_F(UsageSourceStoreTest, AddProviderNamesClampsAndKeepsTheKeyOnlyInTheKeyring) {
    UsageSourceStore store(*defaults_);
    EXPECT_EQ(kestrova::test::added(store, ProviderKind::openai, "x", " \n\t\r\n", 30), "Enter an API key.");
    EXPECT_TRUE(store.providers().isEmpty());
    EXPECT_EQ(secrets_->size(), 0);

    const struct {
        ProviderKind kind;
        QString name;
        std::int64_t days;
        QString wantName;
        std::int64_t wantDays;
    } cases[] = {
        {ProviderKind::anthropic, " \t", 0, "Anthropic", 1},
        {ProviderKind::openai, "", -5, "OpenAI", 1},
        {ProviderKind::anthropic, " Team A ", 45, "Team A", 31},
        {ProviderKind::openai, "Lab", 7, "Lab", 7},
    };
    for (const auto& c : cases) {
        const QString key = "  sk-secret-" + unique() + "\n";
        ASSERT_EQ(kestrova::test::added(store, c.kind, c.name, key, c.days), std::nullopt);
        const ProviderAccount& a = store.providers().back();
        EXPECT_EQ(a.name, c.wantName);
        EXPECT_EQ(a.lookbackDays, c.wantDays);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_TRUE(a.isEnabled);
        EXPECT_EQ(core::Keychain::read(a.keychainAccount()), key.trimmed());
        EXPECT_TRUE(store.accountsWithKeys().contains(a.id));
        EXPECT_FALSE(stored(UsageSourceStore::accountsKey).contains("sk-secret")) << "no key in the settings";
    }
    EXPECT_EQ(ProviderAccount::decodeList(stored(UsageSourceStore::accountsKey).toUtf8()), store.providers());

    const ProviderAccount first = store.providers().front();
    store.setLookbackDays(first, 90);
    EXPECT_EQ(store.providers().front().lookbackDays, 31);
    store.setLookbackDays(first, 14);
    EXPECT_EQ(
        ProviderAccount::decodeList(stored(UsageSourceStore::accountsKey).toUtf8())->front().lookbackDays,
        14);
}

TEST_F(UsageSourceStoreTest, AKeyringThatRefusesLeavesAccountsAndKeysAsTheyWere) {
    UsageSourceStore store(*defaults_);
    ASSERT_EQ(kestrova::test::added(store, ProviderKind::anthropic, "", "sk-ant-first", 30), std::nullopt);
    const ProviderAccount account = store.providers().front();
    const QString storedAccounts = stored(UsageSourceStore::accountsKey);

    const struct {
        platform::SecretStatus failure;
        QString text;
    } failures[] = {
        {{2, "Cannot create an item in a locked collection"}, "Cannot create an item in a locked collection"},
        {{-25308, ""}, "Keyring error -25308"},
    };
    for (const auto& f : failures) {
        secrets_->failWith = f.failure;
        QSignalSpy providers(&store, &UsageSourceStore::providersChanged);
        EXPECT_EQ(kestrova::test::added(store, ProviderKind::openai, "Lab", "sk-new", 30), f.text);
        EXPECT_EQ(kestrova::test::replaced(store, account, "sk-ant-second"), f.text);
        EXPECT_EQ(store.providers(), QList<ProviderAccount>{account});
        EXPECT_EQ(providers.count(), 0);
        EXPECT_EQ(stored(UsageSourceStore::accountsKey), storedAccounts);
    }
    secrets_->failWith = {};
    EXPECT_EQ(core::Keychain::read(account.keychainAccount()), "sk-ant-first");
    EXPECT_EQ(kestrova::test::replaced(store, account, ""), "Enter an API key.");
    EXPECT_EQ(kestrova::test::replaced(store, account, " sk-ant-second \n"), std::nullopt);
    EXPECT_EQ(core::Keychain::read(account.keychainAccount()), "sk-ant-second");
    EXPECT_EQ(stored(UsageSourceStore::accountsKey), storedAccounts)
        << "replacing a key leaves the record alone";
}

TEST_F(UsageSourceStoreTest, AKeyWithALineBreakInsideIsRefusedBeforeTheKeyring) {
    UsageSourceStore store(*defaults_);
    ASSERT_EQ(kestrova::test::added(store, ProviderKind::anthropic, "", "sk-ant-first-key-000000", 30), std::nullopt);
    const ProviderAccount account = store.providers().front();
    // Each would reach the provider as a header line of its own, or cut the header short.
    const QString keys[] = {
        "sk-ant-abc\r\nX-Injected: 1", "sk-ant-abc\nX-Injected: 1", "sk-ant-abc\rdef",
        QString("sk-ant-abc") + QChar(0) + "def", "sk-ant-abc\tdef", "sk-ant-abc\x7f" "def",
        QString("sk-ant-abc") + QChar(0x2028) + "def", QString("sk-ant-abc") + QChar(0x85) + "def",
    };
    for (const QString& key : keys) {
        EXPECT_EQ(kestrova::test::added(store, ProviderKind::anthropic, "Team", key, 30), UsageSourceStore::keyWithLineBreakText)
            << key.toStdString();
        EXPECT_EQ(kestrova::test::replaced(store, account, key), UsageSourceStore::keyWithLineBreakText) << key.toStdString();
    }
    EXPECT_EQ(store.providers(), QList<ProviderAccount>{account});
    EXPECT_EQ(secrets_->size(), 1);
    EXPECT_EQ(core::Keychain::read(account.keychainAccount()), "sk-ant-first-key-000000");
    // Line breaks at the ends are trimmed as before.
    EXPECT_EQ(kestrova::test::replaced(store, account, "\r\nsk-ant-second-key-00000\r\n"), std::nullopt);
    EXPECT_EQ(core::Keychain::read(account.keychainAccount()), "sk-ant-second-key-00000");
}

TEST_F(UsageSourceStoreTest, CredentialsFollowTheListAndSkipDisabledAndKeylessAccounts) {
    UsageSourceStore store(*defaults_);
    for (const char* name : {"one", "two", "three"})
        ASSERT_EQ(kestrova::test::added(store, ProviderKind::anthropic, name, QString("key-") + name, 30), std::nullopt);
    const ProviderAccount one = store.providers().at(0), two = store.providers().at(1),
                          three = store.providers().at(2);
    store.setProviderEnabled(two, false);
    core::Keychain::remove(three.keychainAccount());

    const auto credentials = kestrova::test::storedCredentials(store);
    ASSERT_EQ(credentials.size(), 1);
    EXPECT_EQ(credentials.front().first, one);
    EXPECT_EQ(credentials.front().second, "key-one");

    ASSERT_EQ(kestrova::test::replaced(store, three, "key-three"), std::nullopt);
    EXPECT_EQ(store.accountsWithKeys(), (QSet<QUuid>{one.id, two.id, three.id}))
        << "disabled accounts keep their key";
    QStringList order;
    for (const auto& [account, key] : kestrova::test::storedCredentials(store))
        order << account.name;
    EXPECT_EQ(order, (QStringList{"one", "three"}));

    // A keyring that will not delete keeps the account, so its key is never left behind unseen.
    secrets_->failRemovesWith = {-128, QStringLiteral("The keyring is locked.")};
    EXPECT_EQ(kestrova::test::removed(store, one),
              "The key could not be removed from the login keyring, so the provider stays: The keyring is locked.");
    EXPECT_EQ(store.providers().size(), 3);
    EXPECT_EQ(core::Keychain::read(one.keychainAccount()), "key-one");
    secrets_->failRemovesWith = {};

    QSignalSpy keys(&store, &UsageSourceStore::accountsWithKeysChanged);
    EXPECT_EQ(kestrova::test::removed(store, one), std::nullopt);
    EXPECT_EQ(core::Keychain::read(one.keychainAccount()), std::nullopt);
    EXPECT_FALSE(store.accountsWithKeys().contains(one.id));
    EXPECT_EQ(keys.count(), 1);
    ASSERT_EQ(store.providers().size(), 2);
    EXPECT_EQ(store.providers().front().name, "two");
    EXPECT_EQ(ProviderAccount::decodeList(stored(UsageSourceStore::accountsKey).toUtf8()), store.providers());
}

TEST_F(UsageSourceStoreTest, AnUnreadableListIsKeptAsideOnceBeforeItIsWrittenOver) {
    const QString badSources =
        R"([{"id":"00000000-0000-0000-0000-00000000C1A0","name":"Claude Code","path":"/p","format":"ClaudeCode","isEnabled":true,"isBuiltIn":true}])";
    const QString badAccounts =
        R"([{"id":"6A1F3C2E-0000-4000-8000-000000000001","kind":"anthropic","name":"A","isEnabled":true,"lookbackDays":1.5}])";
    defaults_->setValue(UsageSourceStore::sourcesKey, badSources);
    defaults_->setValue(UsageSourceStore::accountsKey, badAccounts);
    defaults_->setValue(UsageSourceStore::ratesKey, 42); // a value of another kind
    // An earlier copy that holds something else is never written over.
    defaults_->setValue(UsageSourceStore::unreadableKey(UsageSourceStore::ratesKey), QString("older"));

    {
        UsageSourceStore store(*defaults_);
        // The folder list is written at once (the built-in source); the others wait for their first change.
        EXPECT_EQ(store.transcriptSources(), QList<TranscriptSource>{TranscriptSource::builtIn()});
        EXPECT_EQ(defaults_->jsonText(UsageSourceStore::unreadableKey(UsageSourceStore::sourcesKey)),
                  badSources);
        EXPECT_TRUE(store.providers().isEmpty());
        EXPECT_EQ(stored(UsageSourceStore::accountsKey), badAccounts);
        EXPECT_FALSE(defaults_->contains(UsageSourceStore::unreadableKey(UsageSourceStore::accountsKey)));

        ASSERT_EQ(kestrova::test::added(store, ProviderKind::anthropic, "B", "key", 30), std::nullopt);
        EXPECT_EQ(defaults_->jsonText(UsageSourceStore::unreadableKey(UsageSourceStore::accountsKey)),
                  badAccounts);
        EXPECT_EQ(ProviderAccount::decodeList(stored(UsageSourceStore::accountsKey).toUtf8()),
                  store.providers());

        ASSERT_EQ(store.upsertRate("gpt-5", 1.25, 10), std::nullopt);
        EXPECT_EQ(defaults_->jsonText(UsageSourceStore::unreadableKey(UsageSourceStore::ratesKey)), "older");
        EXPECT_EQ(defaults_->integerValue(UsageSourceStore::unreadableKey(UsageSourceStore::ratesKey) + ".1"),
                  42);

        // Once kept, later writes of the same list copy nothing more.
        ASSERT_EQ(kestrova::test::added(store, ProviderKind::openai, "C", "key", 30), std::nullopt);
        EXPECT_EQ(defaults_->jsonText(UsageSourceStore::unreadableKey(UsageSourceStore::accountsKey)),
                  badAccounts);
    }
    const QString journal =
        core::readLastLines(core::DiagnosticsJournal::shared().errorsLogPath(), 20).join('\n');
    for (const QString& key :
         {UsageSourceStore::sourcesKey, UsageSourceStore::accountsKey, UsageSourceStore::ratesKey})
        EXPECT_TRUE(journal.contains("\"" + UsageSourceStore::unreadableKey(key))) << journal.toStdString();
    EXPECT_TRUE(journal.contains("[warning] settings: ")) << journal.toStdString();

    QSignalSpy writes(defaults_.get(), &core::UserDefaults::changed);
    UsageSourceStore again(*defaults_);
    EXPECT_EQ(again.providers().size(), 2);
    EXPECT_EQ(writes.count(), 0) << "readable lists are not written at start";
}

} // namespace
