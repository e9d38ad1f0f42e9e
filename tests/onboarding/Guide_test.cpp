#include "core/UserDefaults.h"
#include "onboarding/GuideModel.h"

#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using kestrova::core::UserDefaults;
using kestrova::onboarding::GuideModel;

TEST(GuideModel, FootnoteFollowsTheNumberOfUses) {
    EXPECT_EQ(GuideModel::footnote(0),
              "Nothing selected, so Kestrova grades every cache on what it is rather than on what it costs you.");
    EXPECT_EQ(GuideModel::footnote(1), "1 selected. Changes apply on the next scan.");
    EXPECT_EQ(GuideModel::footnote(7), "7 selected. Changes apply on the next scan.");
}

// Fresh settings read as their defaults; a ceiling the guide cannot pick keeps its own text and is not
// written back until a segment is picked.
TEST(GuideModel, SettingsAndTheCeiling) {
    const QString path = kestrova::test::tempRoot() + "/onboarding/guide.json";
    QFile::remove(path);
    UserDefaults defaults(path);
    GuideModel guide(defaults);
    EXPECT_TRUE(guide.explaining());
    EXPECT_TRUE(guide.alerts());
    EXPECT_EQ(guide.ceiling(), 1);
    const QString slow = guide.ceilingExplanation();
    EXPECT_TRUE(slow.startsWith("Comes back on its own")) << qPrintable(slow);

    const struct {
        qint64 stored;
        const char* starts;
    } cases[] = {{0, "Derived data."}, {2, "Holds real state."}, {3, "Your own files"}, {7, "Comes back on its own"},
                 {-1, "Comes back on its own"}};
    for (const auto& c : cases) {
        defaults.setValue("cacheRiskCeiling", c.stored); // as the cache cleaner's picker or a hand edit
        EXPECT_EQ(guide.ceiling(), c.stored);
        EXPECT_TRUE(guide.ceilingExplanation().startsWith(c.starts)) << c.stored;
    }
    guide.setCeiling(3); // not offered here
    EXPECT_EQ(defaults.integerValue("cacheRiskCeiling"), -1);
    guide.setCeiling(0);
    EXPECT_EQ(defaults.integerValue("cacheRiskCeiling"), 0);
    guide.setAlerts(false);
    EXPECT_EQ(defaults.boolValue("alertsEnabled"), false);
}
