#include "aiusage_views/settings/AIUsageSettingsView.h"
#include "aiusage_views/settings/AddProviderSheetModel.h"

#include "HeldSecretStore.h"
#include "TestEnv.h"
#include "aiusage/ModelPricing.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "core/Keychain.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QUuid>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace kestrova;
using namespace kestrova::aiusage;
using kestrova::aiusage_views::AddProviderSheetModel;
using kestrova::aiusage_views::AIUsageSettingsView;
using kestrova::aiusage_views::ModelRatesModel;
using kestrova::aiusage_views::ProviderAccountsModel;
using kestrova::aiusage_views::SpendBudgetModel;
using kestrova::aiusage_views::TranscriptFoldersModel;
using Status = kestrova::aiusage_views::SettingsStatus;

namespace {

QString unique() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void drain() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

const QString anthropicKey = QStringLiteral("sk-ant-api03-abcdefghijklmnop");
const QString openaiKey = QStringLiteral("sk-proj-abcdefghijklmnopqrst");

// The view-model over a real store (stand-in keyring), an idle ledger and a monitor whose fetch never
// answers, with the container's two operations counted.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
        : secrets_(std::make_shared<platform::fake::FakeSecretStore>()), scoped_(secrets_),
          defaults_(test::tempRoot() + "/settings-" + unique() + ".json"), store_(defaults_), ledger_(QString()),
          monitor_(store_) {
        monitor_.setFetcher([this](const ProviderAccount&, const QString&, QObject*,
                                   std::function<void(ProviderUsageClient::Result)>) { ++fetches_; });
        AIUsageSettingsView::setContainerHooks({[this] { ++reloads_; }, [this] { ++refreshes_; }});
        view_.setSources(&store_);
        view_.setLedger(&ledger_);
        view_.setProviderUsage(&monitor_);
        for (const QString& key : {SpendBudgetModel::dailyBudgetKey, SpendBudgetModel::monthlyBudgetKey,
                                   SpendBudgetModel::warnPercentKey})
            core::UserDefaults::standard().remove(key);
    }
    ~SettingsTest() override {
        AIUsageSettingsView::setContainerHooks({});
        drain(); // tasks still queued find no hooks
        ModelPricing::installOverrides({});
    }

    // Until the keyring calls made so far have come back.
    void settle() { ASSERT_TRUE(QTest::qWaitFor([this] { return !store_.isWaitingForKeyring(); }, 5000)); }

    std::shared_ptr<platform::fake::FakeSecretStore> secrets_;
    platform::ScopedPort<platform::SecretStore> scoped_;
    core::UserDefaults defaults_;
    UsageSourceStore store_;
    TokenLedger ledger_;
    ProviderUsageMonitor monitor_;
    AIUsageSettingsView view_;
    int reloads_ = 0, refreshes_ = 0, fetches_ = 0;
};

} // namespace

TEST(AIUsageSettingsStatus, SourceStatusLines) {
    using Stats = TranscriptSourceStats;
    struct Case {
        std::optional<Stats> stats;
        bool enabled;
        Status status;
    };
    const QString permission = QStringLiteral(
        "Permission denied — Kestrova cannot read this folder. Check its permissions: your user needs read and "
        "execute access to it and to every folder above it.");
    const QList<Case> cases = {
        {Stats{4, 9, false, false}, true, {"Folder not found", "exclamationmark.triangle", "orange"}},
        {Stats{0, 0, true, false}, true, {permission, "lock", "orange"}},
        {Stats{1, 0, true, true}, true, {"1 file read, no token usage recognised", "questionmark.circle", "orange"}},
        {Stats{3, 0, true, true}, true, {"3 files read, no token usage recognised", "questionmark.circle", "orange"}},
        {Stats{2, 1500, true, true}, true, {"1.5K turns from 2 files", "checkmark.circle", "secondary"}},
        {Stats{1, 7, true, true}, false, {"7 turns from 1 file", "checkmark.circle", "secondary"}},
        {Stats{0, 0, true, true}, true, {"No transcripts found yet.", "", "tertiary"}},
        {std::nullopt, true, {"No transcripts found yet.", "", "tertiary"}},
        {std::nullopt, false, {}},
        {Stats{0, 0, true, true}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.text.toStdString());
        EXPECT_EQ(TranscriptFoldersModel::sourceStatus(c.stats, c.enabled), c.status);
    }
}

TEST(AIUsageSettingsStatus, SpendSummaryTakesTheLargerFigureOfEachPeriod) {
    EXPECT_EQ(SpendBudgetModel::spendSummaryFor(5, 200, 1.2, 0, 31.5, 12),
              "Currently $1.20 of $5.00 today · $31.50 of $200 this month.");
    // Never the sum of the ledger's and the providers' figures.
    EXPECT_EQ(SpendBudgetModel::spendSummaryFor(5, 0, 2.10, 3.40, 50, 60), "Currently $3.40 of $5.00 today.");
    EXPECT_EQ(SpendBudgetModel::spendSummaryFor(0, 200, 9, 9, 31.5, 40),
              "Currently $40.00 of $200 this month.");
    EXPECT_EQ(SpendBudgetModel::spendSummaryFor(0, -1, 9, 9, 31.5, 40), "");
}

TEST(AIUsageSettingsStatus, RateTexts) {
    struct Case {
        QString text;
        std::optional<double> value;
    };
    const QList<Case> cases = {
        {"$1,25", 1.25}, {"  \t ", 0.0}, {"", 0.0}, {" $ 2 ", 2.0}, {"1e1", 10.0}, {"-1", -1.0},
        {"abc", std::nullopt}, {"1.5 x", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1\n", std::nullopt}, // line breaks are not blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ModelRatesModel::parseRate(c.text), c.value);
    }
}

TEST(AIUsageSettingsStatus, UnratedModelsAreDistinctUnpricedAndSorted) {
    EXPECT_EQ(ModelRatesModel::unratedModelsFor(
                  {"gpt-5", "unknown", "claude-sonnet-4-5", "<b>x</b>", "gemini-2.5-pro"},
                  {"gpt-5", "o3", "unknown", "Unknown"}),
              (QStringList{"<b>x</b>", "Unknown", "gemini-2.5-pro", "gpt-5", "o3"}));
    EXPECT_TRUE(ModelRatesModel::unratedModelsFor({}, {}).isEmpty());
}

TEST(AIUsageSettingsStatus, AccountStatusPriority) {
    ProviderAccount account{QUuid::createUuid(), ProviderKind::anthropic, "Work", true, 7};
    ProviderUsageSnapshot snapshot;
    snapshot.accountID = account.id;
    snapshot.byModel = {{"claude-sonnet-4-5", 1000, 400, 100, 0, 2.25}, {"claude-haiku-4-5", 0, 0, 0, 0, 1.25}};
    const QString error = QStringLiteral("The key was rejected (401).");
    const Status noKey{"No key in the login keyring — add one to sync.", "key.slash", "orange"};

    EXPECT_EQ(ProviderAccountsModel::accountStatus(account, false, error, &snapshot), noKey);
    EXPECT_EQ(ProviderAccountsModel::accountStatus(account, true, error, &snapshot),
              (Status{error, "exclamationmark.triangle", "orange"}));
    EXPECT_EQ(ProviderAccountsModel::accountStatus(account, true, std::nullopt, nullptr),
              (Status{"Not synced yet.", "", "tertiary"}));
    // The current look-back days, whatever the snapshot was fetched with.
    EXPECT_EQ(ProviderAccountsModel::accountStatus(account, true, std::nullopt, &snapshot),
              (Status{"1.5K tokens over 7 days · $3.50 est.", "checkmark.circle", "secondary"}));
    account.isEnabled = false;
    EXPECT_EQ(ProviderAccountsModel::accountStatus(account, true, std::nullopt, nullptr), Status{});
    EXPECT_EQ(ProviderAccountsModel::accountStatus(account, true, std::nullopt, &snapshot).tone, "secondary");
}

TEST(AIUsageSettingsStatus, WarnTextAndPaths) {
    EXPECT_EQ(SpendBudgetModel::warnTextFor(QVariant()), "80% of budget");
    EXPECT_EQ(SpendBudgetModel::warnTextFor(std::numeric_limits<double>::quiet_NaN()), "80% of budget");
    EXPECT_EQ(SpendBudgetModel::warnTextFor(85.7), "85% of budget");
    EXPECT_EQ(TranscriptFoldersModel::displayPath("/home/me/.claude/projects", "/home/me"),
              "~/.claude/projects");
    EXPECT_EQ(TranscriptFoldersModel::displayPath("/home/meta/x", "/home/me"), "/home/meta/x");
    EXPECT_EQ(TranscriptFoldersModel::displayPath("/home/me", "/home/me"), "~");
}

TEST_F(SettingsTest, SetRateParsesStoresAndEmptiesTheEditor) {
    view_.rates()->setRatePrefix(" \t ");
    EXPECT_FALSE(view_.rates()->canSetRate());

    view_.rates()->setRatePrefix("GPT-5");
    view_.rates()->setRateInput("abc");
    view_.rates()->setRateOutput("10");
    EXPECT_FALSE(view_.rates()->setRate());
    EXPECT_EQ(view_.rates()->rateError(), ModelRatesModel::rateParseError);
    view_.rates()->setRateInput("-1");
    EXPECT_FALSE(view_.rates()->setRate());
    EXPECT_EQ(view_.rates()->rateError(), "Rates cannot be negative.");
    EXPECT_TRUE(store_.modelRates().isEmpty());
    EXPECT_EQ(view_.rates()->ratePrefix(), "GPT-5"); // every field keeps what was typed
    EXPECT_EQ(view_.rates()->rateInput(), "-1");

    view_.rates()->setRateInput("$1,25");
    view_.rates()->setRateOutput(" ");
    EXPECT_TRUE(view_.rates()->setRate());
    ASSERT_EQ(store_.modelRates().size(), 1);
    EXPECT_EQ(store_.modelRates()[0].prefix, "gpt-5");
    EXPECT_EQ(store_.modelRates()[0].inputPerMillion, 1.25);
    EXPECT_EQ(store_.modelRates()[0].outputPerMillion, 0);
    EXPECT_EQ(view_.rates()->rateError(), "");
    EXPECT_EQ(view_.rates()->ratePrefix() + view_.rates()->rateInput() + view_.rates()->rateOutput(), "");
    EXPECT_EQ(view_.rates()->rateRows()[0].toMap()["priceText"], "$1.25/M in · $0/M out");
    drain();
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(reloads_, 0);

    view_.rates()->removeRate(view_.rates()->rateRows()[0].toMap()["id"].toString());
    EXPECT_TRUE(store_.modelRates().isEmpty());
    drain();
    EXPECT_EQ(refreshes_, 2);
}

TEST_F(SettingsTest, AChipFillsTheEditorAndARateTakesItsModelOffTheList) {
    view_.rates()->setRateInput("3");
    view_.rates()->fillRateEditor("mistral-large");
    EXPECT_EQ(view_.rates()->ratePrefix(), "mistral-large");
    EXPECT_EQ(view_.rates()->rateInput(), "");
    EXPECT_EQ(ModelRatesModel::unratedModelsFor({"mistral-large-2"}, {}), QStringList{"mistral-large-2"});
    view_.rates()->setRateInput("2");
    EXPECT_TRUE(view_.rates()->setRate());
    EXPECT_TRUE(ModelRatesModel::unratedModelsFor({"mistral-large-2"}, {}).isEmpty());
}

TEST_F(SettingsTest, BudgetSettingsAndTheirSummary) {
    EXPECT_FALSE(view_.budget()->warnEnabled());
    EXPECT_EQ(view_.budget()->warnText(), "80% of budget");
    EXPECT_EQ(view_.budget()->spendSummary(), "");
    EXPECT_TRUE(view_.budget()->setBudget(SpendBudgetModel::monthlyBudgetKey, "200"));
    EXPECT_EQ(core::UserDefaults::standard().doubleValue("aiMonthlyBudget"), 200);
    EXPECT_TRUE(view_.budget()->warnEnabled());
    EXPECT_EQ(view_.budget()->spendSummary(), "Currently $0 of $200 this month.");
    EXPECT_FALSE(view_.budget()->setBudget(SpendBudgetModel::dailyBudgetKey, "abc"));
    EXPECT_FALSE(view_.budget()->setBudget(SpendBudgetModel::dailyBudgetKey, "-3"));
    EXPECT_FALSE(core::UserDefaults::standard().contains("aiDailyBudget"));
    EXPECT_TRUE(view_.budget()->setBudget(SpendBudgetModel::dailyBudgetKey, "2.499"));
    EXPECT_EQ(view_.budget()->dailyBudget(), 2.5);
    view_.budget()->setWarnPercent(97);
    EXPECT_EQ(view_.budget()->budgetWarnPercent(), 95);
    view_.budget()->setWarnPercent(62);
    EXPECT_EQ(view_.budget()->warnText(), "60% of budget");
    drain();
    EXPECT_EQ(reloads_ + refreshes_, 0); // budget settings are only written
}

TEST_F(SettingsTest, FoldersGoThroughTheStoreAndReloadOnlyOnSuccess) {
    const QString folder = test::tempRoot() + "/agent-" + unique();
    QDir().mkpath(folder);
    view_.folders()->addFolder(QUrl::fromLocalFile(folder));
    EXPECT_EQ(view_.addError(), "");
    ASSERT_EQ(store_.transcriptSources().size(), 2);
    const QVariantMap row = view_.folders()->sourceRows()[1].toMap();
    EXPECT_EQ(row["isBuiltIn"], false);
    EXPECT_EQ(row["formatIndex"], 2); // detect automatically
    EXPECT_EQ(row["statusText"], "No transcripts found yet.");
    drain();
    EXPECT_EQ(reloads_, 1);

    view_.folders()->addFolder(QUrl::fromLocalFile(folder));
    EXPECT_EQ(view_.addError(), "That folder is already on the list.");
    drain();
    EXPECT_EQ(reloads_, 1);

    view_.folders()->setSourceFormat(row["id"].toString(), 1);
    EXPECT_EQ(store_.transcriptSources()[1].format, TranscriptFormat::generic);
    view_.folders()->setSourceEnabled(row["id"].toString(), false);
    EXPECT_EQ(view_.folders()->sourceRows()[1].toMap()["statusText"], "");
    view_.folders()->removeSource(row["id"].toString());
    EXPECT_EQ(store_.transcriptSources().size(), 1);
    drain();
    EXPECT_EQ(reloads_, 4);
    EXPECT_EQ(view_.addError(), "That folder is already on the list."); // only the next addition clears it
}

TEST_F(SettingsTest, TheSheetChecksTheKeyShapeThenAddsThroughTheStore) {
    AddProviderSheetModel sheet;
    sheet.setAccounts(view_.providers());
    EXPECT_EQ(sheet.lookback(), 30);
    sheet.setKey("   ");
    EXPECT_FALSE(sheet.canAdd());
    EXPECT_FALSE(sheet.add());

    const QString anthropicHelp = ProviderAccountsModel::keyHelp(ProviderKind::anthropic);
    EXPECT_EQ(ProviderAccountsModel::keyRejection(ProviderKind::openai),
              "That does not look like a OpenAI key. " +
                  ProviderAccountsModel::keyHelp(ProviderKind::openai));
    sheet.setKey("sk-ant-short");
    EXPECT_FALSE(sheet.add());
    EXPECT_EQ(sheet.error(), "That does not look like a Anthropic key. " + anthropicHelp);
    sheet.setKey(openaiKey);
    EXPECT_FALSE(sheet.add());
    EXPECT_EQ(sheet.error(), "That does not look like a Anthropic key. " + anthropicHelp);
    sheet.setName("typing does not clear it");
    EXPECT_NE(sheet.error(), "");
    sheet.setKindIndex(1);
    EXPECT_EQ(sheet.error(), "");
    EXPECT_EQ(sheet.namePlaceholder(), "OpenAI");

    sheet.setName("");
    sheet.setLookback(40);
    EXPECT_EQ(sheet.lookback(), 31);
    sheet.setKey("\n " + anthropicKey + " \n"); // the OpenAI prefix begins the Anthropic one
    QSignalSpy added(&sheet, &AddProviderSheetModel::added);
    EXPECT_TRUE(sheet.add());
    EXPECT_TRUE(sheet.isSaving());
    EXPECT_FALSE(sheet.canAdd()) << "one add at a time";
    ASSERT_TRUE(added.wait(5000));
    EXPECT_FALSE(sheet.isSaving());
    ASSERT_EQ(store_.providers().size(), 1);
    EXPECT_EQ(store_.providers()[0].name, "OpenAI");
    EXPECT_EQ(store_.providers()[0].lookbackDays, 31);
    EXPECT_EQ(secrets_->size(), 1);
    EXPECT_EQ(sheet.kindIndex(), 0); // reset for the next showing
    EXPECT_FALSE(sheet.canAdd());
    drain();
    EXPECT_EQ(reloads_, 1);
    // Neither the settings nor the rows carry the key.
    EXPECT_FALSE(defaults_.jsonText(UsageSourceStore::accountsKey).value_or(QString()).contains(anthropicKey));
    for (const QVariant& value : view_.providers()->providerRows()[0].toMap())
        EXPECT_FALSE(value.toString().contains(anthropicKey));
}

TEST_F(SettingsTest, AStoreFailureKeepsTheSheetOpenWithEveryField) {
    AddProviderSheetModel sheet;
    sheet.setAccounts(view_.providers());
    secrets_->failWith = {-128, QStringLiteral("The keyring is locked.")};
    sheet.setName("Team");
    sheet.setLookback(7);
    sheet.setKey(anthropicKey);
    QSignalSpy added(&sheet, &AddProviderSheetModel::added);
    EXPECT_TRUE(sheet.add());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isSaving(); }, 5000));
    EXPECT_EQ(sheet.error(), "The keyring is locked.");
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(view_.addError(), "") << "the sheet shows it";
    EXPECT_EQ(sheet.name(), "Team");
    EXPECT_EQ(sheet.lookback(), 7);
    EXPECT_TRUE(sheet.canAdd());
    EXPECT_TRUE(store_.providers().isEmpty());
    drain();
    EXPECT_EQ(reloads_, 0);
}

TEST_F(SettingsTest, AccountActions) {
    EXPECT_FALSE(view_.providers()->canSync());
    EXPECT_EQ(view_.providers()->addProvider(0, "Work", anthropicKey, 30), "");
    settle();
    EXPECT_TRUE(view_.providers()->canSync());
    const QString id = view_.providers()->providerRows()[0].toMap()["id"].toString();
    EXPECT_EQ(view_.providers()->providerRows()[0].toMap()["statusText"], "Not synced yet.");

    EXPECT_FALSE(view_.providers()->replaceKey(id, "  "));
    EXPECT_EQ(view_.addError(), "Enter an API key.");
    drain();
    EXPECT_EQ(fetches_, 0);
    EXPECT_TRUE(view_.providers()->replaceKey(id, anthropicKey + "2"));
    settle();
    EXPECT_EQ(view_.addError(), "");
    // The refresh after saving, once its keys are read off the main thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fetches_ == 1; }, 5000));

    view_.providers()->setLookbackDays(id, 0);
    EXPECT_EQ(store_.providers()[0].lookbackDays, 1);
    view_.providers()->syncNow();
    view_.providers()->setProviderEnabled(id, false);
    EXPECT_EQ(view_.providers()->providerRows()[0].toMap()["statusText"], "");
    secrets_->failRemovesWith = {-128, QStringLiteral("The keyring is locked.")};
    view_.providers()->removeProvider(id);
    settle();
    ASSERT_EQ(view_.providers()->providerRows().size(), 1); // kept, and the row says why
    EXPECT_EQ(
        view_.providers()->providerRows()[0].toMap()["statusText"],
        "The key could not be removed from the login keyring, so the provider stays: The keyring is locked.");
    EXPECT_EQ(view_.providers()->providerRows()[0].toMap()["statusTone"], "orange");
    secrets_->failRemovesWith = {};
    view_.providers()->removeProvider(id);
    settle();
    EXPECT_TRUE(store_.providers().isEmpty());
    EXPECT_EQ(secrets_->size(), 0);
    EXPECT_FALSE(view_.providers()->canSync());
    drain();
    EXPECT_EQ(reloads_, 3); // add, switch, remove
}

// While the keyring holds every call, at launch and for an add, a replace and a remove, each returns at
// once, the page says it is waiting and the main thread runs on; the accounts follow once it answers.
TEST_F(SettingsTest, AKeyringThatHoldsItsAnswersNeverHoldsTheMainThread) {
    ASSERT_EQ(view_.providers()->addProvider(0, "Work", anthropicKey, 30), "");
    settle();
    const ProviderAccount work = store_.providers().front();
    const QString workId = work.id.toString(QUuid::WithoutBraces);

    auto held = std::make_shared<test::HeldSecretStore>();
    (void)held->inner.save(core::Keychain::service, work.keychainAccount(), anthropicKey.toUtf8());
    platform::ScopedPort<platform::SecretStore> heldPort(held);
    struct LetGo { // never leaves the secrets thread waiting past the test
        test::HeldSecretStore& keyring;
        UsageSourceStore& store;
        ~LetGo() {
            keyring.letGo();
            (void)QTest::qWaitFor([this] { return !store.isWaitingForKeyring(); }, 5000);
        }
    } letGo{*held, store_};

    QElapsedTimer clock;
    clock.start();
    UsageSourceStore launched(defaults_);
    AIUsageSettingsView launchedView;
    launchedView.setSources(&launched);
    AddProviderSheetModel sheet;
    sheet.setAccounts(view_.providers());
    sheet.setKindIndex(1);
    sheet.setKey(openaiKey);
    EXPECT_TRUE(sheet.add());
    EXPECT_TRUE(view_.providers()->replaceKey(workId, anthropicKey + "2"));
    view_.providers()->removeProvider(workId);
    EXPECT_LT(clock.elapsed(), 100) << "nothing waits for the keyring";

    EXPECT_GE(kestrova::test::ticksOver(500), 10) << "the event loop turned while the keyring held its answers";
    EXPECT_TRUE(view_.providers()->waitingForKeyring());
    EXPECT_TRUE(sheet.isSaving());
    EXPECT_EQ(view_.providers()->providerRows().size(), 1);
    EXPECT_TRUE(launchedView.providers()->waitingForKeyring());
    ASSERT_EQ(launchedView.providers()->providerRows().size(), 1);
    EXPECT_EQ(launchedView.providers()->providerRows()[0].toMap()["statusText"], "Waiting for the keyring…");

    held->letGo();
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launched.isWaitingForKeyring(); }, 5000));
    EXPECT_FALSE(view_.providers()->waitingForKeyring());
    EXPECT_FALSE(sheet.isSaving());
    ASSERT_EQ(store_.providers().size(), 1);
    EXPECT_EQ(store_.providers().front().name, "OpenAI");
    EXPECT_EQ(view_.providers()->providerRows()[0].toMap()["statusText"], "Not synced yet.");
    EXPECT_EQ(view_.addError(), "");
    EXPECT_EQ(held->inner.size(), 1) << "the removed account's key is gone";
    EXPECT_TRUE(launched.accountsWithKeys().contains(work.id));
}
