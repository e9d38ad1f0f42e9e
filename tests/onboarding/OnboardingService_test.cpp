/*
 * Follows the onboarding answers from their JSON bytes up to the welcome's actions. The first
 * tests encode and decode UserBrief alone and map worries to a start section. The later ones run
 * OnboardingService over a UserDefaults file and watch its signals, its hooks and the stored
 * value, then put a WelcomeFlow on top, where a chip's change reaches the brief on Continue and is
 * dropped on Skip. The service tests take their files from freshStore under different names, so no
 * test starts from another's answers.
 */
#include "core/UserDefaults.h"
#include "onboarding/OnboardingService.h"
#include "onboarding/UserBrief.h"
#include "onboarding/WelcomeFlow.h"

#include "TestEnv.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using kestrova::core::MacUse;
using kestrova::core::UserDefaults;
using kestrova::onboarding::MacWorry;
using kestrova::onboarding::OnboardingService;
using kestrova::onboarding::UserBrief;
namespace worry = kestrova::onboarding::worry;

namespace {

// Deletes a file left by an earlier run, so the store built on the path starts with no brief.
// QFile::remove just returns false when there is nothing to delete, and that result is not needed.
// Two tests must not pass the same name.
QString freshStore(const char* name) {
    const QString path = kestrova::test::tempRoot() + "/onboarding/" + name + ".json";
    QFile::remove(path);
    return path;
}

} // namespace

TEST(UserBrief, RoundTripsAsCompactJsonBytes) {
    // Both sets are listed here in another order than the expected text has them. A QSet has no
    // order of its own, so encode has to impose one for equal briefs to give equal bytes.
    const UserBrief brief{{MacUse::code, MacUse::music}, {MacWorry::heat, MacWorry::space}, true, false};
    EXPECT_EQ(brief.encode(), R"({"uses":["music","code"],"worries":["space","heat"],)"
                              R"("isComplete":true,"didGuidedPass":false})");
    // decode returns an optional, and an empty one never equals a brief, so this also checks that
    // the text was readable.
    EXPECT_EQ(UserBrief::decode(brief.encode()), brief);
    EXPECT_EQ(UserBrief{}.encode(), R"({"uses":[],"worries":[],"isComplete":false,"didGuidedPass":false})");
}

TEST(UserBrief, ReadsLeniently_ButAWrongTypeIsUnreadable) {
    const UserBrief none;
    // An unknown name in a list is dropped and its neighbours stay: "hologram" goes, code is kept.
    // A number in the same place makes the whole text unreadable, and null counts as a missing
    // member. The empty optional keeps an unreadable text apart from {}, which is a valid brief
    // with nothing set.
    const struct {
        const char* text;
        std::optional<UserBrief> expected;
    } cases[] = {
        // missing, null, other members, any order, repeats, a raw value of a later version
        {R"({})", none},
        {R"({"isComplete":true})", UserBrief{{}, {}, true, false}},
        {R"({"didGuidedPass":true,"later":[1],"uses":null,"worries":["slow","slow"],"isComplete":null})",
         UserBrief{{}, {MacWorry::slow}, false, true}},
        {R"({"uses":["code","hologram"],"worries":["boredom","heat"]})",
         UserBrief{{MacUse::code}, {MacWorry::heat}, false, false}},
        // a wrong JSON type anywhere
        {R"({"isComplete":"yes"})", std::nullopt},
        {R"({"isComplete":1})", std::nullopt},
        {R"({"uses":"code"})", std::nullopt},
        {R"({"uses":["code",3]})", std::nullopt},
        {R"({"worries":{"heat":true}})", std::nullopt},
        {R"([true])", std::nullopt},
        {R"({"isComplete":)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UserBrief::decode(c.text), c.expected) << c.text;
}

// The order is slow, space, heat, curious, and the first of them found in the set decides. So
// {heat, space} gives "storage" although heat is named first, and all four give "overview" through
// slow. An empty set gives "rig", the same section as curious alone.
TEST(MacWorry, StartSectionIsTheFirstWorryInDeclarationOrder) {
    const struct {
        QSet<MacWorry> worries;
        const char* section;
    } cases[] = {
        {{}, "rig"},
        {{MacWorry::heat, MacWorry::space}, "storage"},
        {{MacWorry::curious}, "rig"},
        {{MacWorry::heat}, "sensors"},
        {{MacWorry::curious, MacWorry::heat, MacWorry::space, MacWorry::slow}, "overview"},
    };
    for (const auto& c : cases) EXPECT_EQ(worry::startSection(c.worries), c.section) << c.section;
}

// Publish and write only on a real change; setUses tells the cache cleaner in every case.
TEST(OnboardingService, ChangeRuleAndFlagTransitions) {
    const QString path = freshStore("change");
    UserDefaults defaults(path);
    OnboardingService service(defaults);
    // Both spies count only what is emitted after they are built, so they have to stand before the
    // first setUses. One counts changes of the brief, the other changes of the store.
    QSignalSpy published(&service, &OnboardingService::briefChanged);
    QSignalSpy written(&defaults, &UserDefaults::changed);
    int told = 0;
    service.onUsesChanged = [&] { ++told; };

    EXPECT_FALSE(defaults.contains(OnboardingService::briefKey)); // nothing written before a change
    service.setUses(QSet<MacUse>{MacUse::code});
    // The same set again: neither spy moves from 1, but the hook is called a second time.
    service.setUses(QSet<MacUse>{MacUse::code});
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(told, 2);
    // "bogus" names no worry and is dropped, which leaves slow alone.
    service.setWorries(QStringList{"slow", "bogus"});
    service.complete();
    EXPECT_EQ(service.brief(), (UserBrief{{MacUse::code}, {MacWorry::slow}, true, false}));
    service.markGuidedPassDone();
    // The brief is already complete, so this call changes nothing and is not published.
    service.complete(); // keeps didGuidedPass
    EXPECT_TRUE(service.brief().didGuidedPass);
    // Clears isComplete and didGuidedPass together, as one change.
    service.restart(); // answers kept
    EXPECT_EQ(service.brief(), (UserBrief{{MacUse::code}, {MacWorry::slow}, false, false}));
    service.skip();
    EXPECT_EQ(service.brief(), (UserBrief{{MacUse::code}, {MacWorry::slow}, true, true}));
    EXPECT_EQ(service.startSection(), "overview");
    // Six real changes: the first setUses, setWorries, the first complete, markGuidedPassDone,
    // restart and skip. The repeated setUses and the second complete add none. The hook stays at
    // 2, as none of the later calls touches the uses.
    EXPECT_EQ(published.count(), 6);
    EXPECT_EQ(told, 2);

    // Stored as bytes and read back by a new service.
    defaults.sync();
    EXPECT_TRUE(defaults.dataValue(OnboardingService::briefKey));
    // A second store on the same path, opened after the sync, so the equal brief below comes from
    // what was stored and not from the first service.
    UserDefaults again(path);
    EXPECT_EQ(OnboardingService(again).brief(), service.brief());
}

// What is stored decides what a new service holds and whether a returning user is adopted; an unreadable
// value stays in the store untouched.
TEST(OnboardingService, StoredValuesAndReturningUsers) {
    const QString path = freshStore("stored");
    // An empty `stored` means the key is not written at all, and that is the only case adopted. An
    // unreadable value loads as the same default brief as no value, so the brief alone cannot tell
    // the two apart; adoption can.
    const struct {
        const char* what;
        std::optional<QVariant> stored;
        UserBrief loaded;
        bool adopted;
    } cases[] = {
        {"nothing stored", std::nullopt, {}, true},
        {"bytes", QByteArray(R"({"uses":["games"],"isComplete":true})"), {{MacUse::games}, {}, true, false}, false},
        {"the earlier version's text", QString(R"({"worries":["heat"],"isComplete":true,"didGuidedPass":true})"),
         {{}, {MacWorry::heat}, true, true}, false},
        {"a wrong type", QByteArray(R"({"isComplete":"yes"})"), {}, false},
        {"no JSON", QByteArray("not json"), {}, false},
        {"a number", QVariant(7), {}, false},
    };
    for (const auto& c : cases) {
        // The cases share one path, so the value of the case before has to go first.
        QFile::remove(path);
        {
            // The seeding store is synced and destroyed at the end of its block, before the store
            // under test opens the file. The service thus meets the value as a later start of the
            // program would.
            UserDefaults seed(path);
            if (c.stored) seed.setValue(OnboardingService::briefKey, *c.stored);
            seed.sync();
        }
        UserDefaults defaults(path);
        OnboardingService service(defaults);
        EXPECT_EQ(service.brief(), c.loaded) << c.what;
        // With false there is no returning user, and the brief must stay as loaded in every case.
        service.adoptReturningUser(false);
        EXPECT_EQ(service.brief(), c.loaded) << c.what;
        service.adoptReturningUser(true);
        // The flag may be set by adoption or have been loaded already: the text case holds true
        // without being adopted.
        EXPECT_EQ(service.brief().didGuidedPass, c.adopted || c.loaded.didGuidedPass) << c.what;
        if (c.adopted) {
            // Adoption sets both flags and writes the whole brief, with the lists empty because no
            // question was answered.
            EXPECT_EQ(defaults.dataValue(OnboardingService::briefKey),
                      QByteArray(R"({"uses":[],"worries":[],"isComplete":true,"didGuidedPass":true})"));
        } else if (c.stored) {
            // Read through value and not dataValue, because the stored values include a text and a
            // number as well as bytes.
            EXPECT_EQ(defaults.value(OnboardingService::briefKey), *c.stored) << c.what; // untouched
        }
    }
}

// The welcome's actions over the service, with the shell's section hook recorded.
TEST(WelcomeFlow, ContinueSkipAndTheStartSection) {
    using kestrova::onboarding::WelcomeFlow;
    UserDefaults defaults(freshStore("welcome"));
    OnboardingService service(defaults);
    // The list, the counter and the service are shared by the three blocks below, so each block
    // starts from the answers the one before left. That is why the later ones look only at
    // opened.last().
    QStringList opened;
    int told = 0;
    service.selectSection = [&](const QString& s) { opened << s; };
    service.onUsesChanged = [&] { ++told; };

    {   // a first run: chips empty, Continue with nothing, then the card's end opens "rig"
        WelcomeFlow flow;
        flow.setOnboarding(&service);
        EXPECT_TRUE(flow.uses().isEmpty());
        flow.toggleUse("code");
        flow.toggleUse("code"); // twice: off again
        flow.continueSetup();
        EXPECT_EQ(service.brief(), (UserBrief{{}, {}, true, false}));
        // Continue hands over an empty set of uses, equal to the stored one, and the hook is still
        // called.
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(opened.isEmpty()); // Continue leaves the section alone
        flow.finishGuidedPass();
        EXPECT_EQ(opened, QStringList{"rig"});
        EXPECT_TRUE(service.brief().didGuidedPass);
    }
    {   // heat then space chosen: the card's end opens storage
        service.restart();
        WelcomeFlow flow;
        flow.setOnboarding(&service);
        flow.toggleWorry("heat");
        flow.toggleWorry("space");
        flow.toggleUse("music");
        flow.continueSetup();
        // Space comes before heat in the fixed order, so "storage" opens although heat was toggled
        // first.
        flow.finishGuidedPass();
        EXPECT_EQ(opened.last(), "storage");
    }
    {   // shown again: chips start from the stored answers; Skip stores none of the chips' changes
        service.restart();
        WelcomeFlow flow;
        flow.setOnboarding(&service);
        // The new flow was given nothing but the service, so its chips come from the stored brief.
        // The worries come back in the fixed order, not in the order they were toggled.
        EXPECT_EQ(flow.uses(), QStringList{"music"});
        EXPECT_EQ(flow.worries(), (QStringList{"space", "heat"}));
        flow.toggleUse("games");
        flow.toggleWorry("slow");
        // Taken just before Skip, because the Continue calls above have already raised the
        // counter.
        const int toldBefore = told;
        flow.skipSetup();
        EXPECT_EQ(told, toldBefore);
        EXPECT_EQ(service.brief(), (UserBrief{{MacUse::music}, {MacWorry::space, MacWorry::heat}, true, true}));
        EXPECT_EQ(opened.last(), "storage");
    }
}

// The chips' and the guide's rows: fixed order, each worry with its own section as the shell describes it.
TEST(OnboardingService, RowsInDeclarationOrder) {
    UserDefaults defaults(freshStore("rows"));
    OnboardingService service(defaults);
    // The upper-case title shows that sectionTitle came through this hook, while section keeps the
    // raw name.
    service.describeSection = [](const QString& raw) { return QVariantMap{{"sectionTitle", raw.toUpper()}}; };
    QStringList worries;
    for (const QVariant& row : service.worryRows()) {
        const QVariantMap m = row.toMap();
        worries << m["raw"].toString() + ">" + m["section"].toString() + ">" + m["sectionTitle"].toString();
    }
    EXPECT_EQ(worries, (QStringList{"slow>overview>OVERVIEW", "space>storage>STORAGE", "heat>sensors>SENSORS",
                                    "curious>rig>RIG"}));
    const QVariantList uses = service.useRows();
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(uses.size(), 7);
    EXPECT_EQ(uses.first().toMap()["title"], "Everyday things");
    EXPECT_EQ(uses.last().toMap()["raw"], "office");
    EXPECT_EQ(uses[3].toMap()["symbol"], "chevron.left.forwardslash.chevron.right");
}
