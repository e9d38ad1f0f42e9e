/*
 * Checks how a UserBrief is read from and written to JSON text, and what OnboardingService makes
 * of a defaults file whose userBrief has the wrong shape. Any JSON object decodes to a brief, with
 * unusable fields left at their defaults; other text decodes to nothing. The service test rests on
 * that difference, since adoptReturningUser(true) marks the guided pass only where the stored
 * value was no brief.
 */
#include "core/UserDefaults.h"
#include "onboarding/OnboardingService.h"
#include "onboarding/UserBrief.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using kestrova::core::MacUse;
using kestrova::onboarding::OnboardingService;
using kestrova::onboarding::UserBrief;

TEST(UserBrief, RoundTripsThroughItsText) {
    // The uses are written as music then code, whatever order they are given in, while the worries
    // keep the order they have here.
    const UserBrief brief{{MacUse::code, MacUse::music}, {"heat", "fans"}, true, false};
    EXPECT_EQ(brief.encode(), R"({"didGuidedPass":false,"isComplete":true,)"
                              R"("uses":["music","code"],"worries":["heat","fans"]})");
    EXPECT_EQ(UserBrief::decode(brief.encode()), brief);
}

TEST(UserBrief, AFieldOfAnotherTypeKeepsItsDefault) {
    struct Case {
        const char* text;
        UserBrief expected;
    };
    const UserBrief none;
    // Array elements are judged one by one: of "code", 3, null, "nonsense" and ["music"] only code
    // is kept, and the nested list is not opened.
    const Case cases[] = {
        {R"({"isComplete":"yes"})", none},
        {R"({"isComplete":1,"didGuidedPass":null})", none},
        {R"({"isComplete":true,"didGuidedPass":{"a":1}})", {{}, {}, true, false}},
        {R"({"uses":"code","worries":{"heat":true}})", none},
        {R"({"uses":["code",3,null,"nonsense",["music"]],"worries":["heat",false]})",
         {{MacUse::code}, {"heat"}, false, false}},
        {R"({})", none},
    };
    for (const Case& c : cases) {
        const auto decoded = UserBrief::decode(QString::fromUtf8(c.text));
        // Stops here on an empty optional, which the next line would dereference.
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(*decoded, c.expected) << c.text;
    }
    // Complete JSON such as true or null fails just as the cut-off text does, because only an
    // object is a brief.
    for (const char* notAnObject : {"", "{\"isComplete\":", "[true]", "true", "\"brief\"", "null"})
        EXPECT_FALSE(UserBrief::decode(QString::fromUtf8(notAnObject))) << notAnObject;
}

// The service over a stored value of each wrong shape: nothing escapes, and a value that is no brief
// counts as none when a returning user is adopted.
TEST(OnboardingService, AWrongTypedStoredBriefIsNoBrief) {
    const QString path = kestrova::test::tempRoot() + "/onboarding/defaults.json";
    struct Case {
        const char* file;
        bool isBrief;
    };
    const Case cases[] = {
        {R"({"userBrief": {"isComplete":"yes"}})", true},       // an object written into the file
        {R"({"userBrief": "{\"isComplete\":\"yes\"}"})", true},  // JSON text, as the service writes it
        {R"({"userBrief": "not json"})", false},
        {R"({"userBrief": ["isComplete"]})", false},
        {R"({"userBrief": 7})", false},
        {R"({"userBrief": true})", false},
    };
    for (const Case& c : cases) {
        // Written straight into the file, so that shapes the service itself does not store can be
        // tried too.
        ASSERT_TRUE(kestrova::test::writeFile(path, c.file));
        kestrova::core::UserDefaults defaults(path);
        OnboardingService service(defaults);
        EXPECT_EQ(service.brief(), UserBrief{}) << c.file;
        service.adoptReturningUser(true);
        // Every case loads as the default brief, so only adoption shows the difference: 7 gives
        // way and the flag turns true, while the object counts as a brief and the flag stays
        // false.
        EXPECT_EQ(service.brief().didGuidedPass, !c.isBrief) << c.file;
    }
}
