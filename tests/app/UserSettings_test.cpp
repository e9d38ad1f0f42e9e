/*
 * Checks the table of user settings and two functions that read flags straight from a store. The
 * table test walks all entries for unique keys and for defaults whose stored type matches the
 * declared one, then looks up single keys. The reader test uses a store file of its own.
 */
#include "app/UserSettings.h"
#include "core/UserDefaults.h"

#include "TestEnv.h"

#include <QSet>
#include <gtest/gtest.h>

using kestrova::app::UserSetting;

TEST(UserSettings, EachKeyOnceWithADefaultOfItsType) {
    QSet<QString> keys;
    for (const UserSetting& s : kestrova::app::userSettings()) {
        EXPECT_FALSE(keys.contains(s.key)) << s.key.toStdString();
        keys.insert(s.key);
        if (!s.defaultValue.isValid()) continue;  // absent by default
        // The match is exact: a number written as the integer 3 instead of 3.0 would fail.
        const int type = s.defaultValue.typeId();
        switch (s.type) {
        case UserSetting::Type::flag: EXPECT_EQ(type, QMetaType::Bool) << s.key.toStdString(); break;
        case UserSetting::Type::number: EXPECT_EQ(type, QMetaType::Double) << s.key.toStdString(); break;
        case UserSetting::Type::wholeNumber: EXPECT_EQ(type, QMetaType::LongLong) << s.key.toStdString(); break;
        case UserSetting::Type::text: EXPECT_EQ(type, QMetaType::QString) << s.key.toStdString(); break;
        default: ADD_FAILURE() << s.key.toStdString() << " has a default although its type has none";
        }
    }
    // Adding or removing a setting means changing this count.
    EXPECT_EQ(keys.size(), 45);
    EXPECT_EQ(kestrova::app::userSetting("cpuRefreshInterval")->defaultValue, QVariant(3.0));
    EXPECT_EQ(kestrova::app::userSetting("uiDensity")->defaultValue, QVariant(QString("comfortable")));
    EXPECT_FALSE(kestrova::app::userSetting("legalAcceptedVersion")->defaultValue.isValid());
    // An unknown key gives an empty result, so callers must test it before use.
    EXPECT_FALSE(kestrova::app::userSetting("nope"));
}

TEST(UserSettings, DirectReadersApplyTheirFallbacks) {
    kestrova::core::UserDefaults defaults(kestrova::test::tempRoot() + "/settings-readers.json");
    using namespace kestrova::app::settings;
    EXPECT_FALSE(alwaysShowInDock(defaults));
    EXPECT_FALSE(fleetBroadcastEnabled(defaults));
    // Text that merely reads "true" is not converted; the reader falls back to false.
    defaults.setValue("alwaysShowInDock", QString("true"));  // not a flag
    EXPECT_FALSE(alwaysShowInDock(defaults));
    defaults.remove("alwaysShowInDock");  // the store takes "true" and true for the same value
    defaults.setValue("alwaysShowInDock", true);
    EXPECT_TRUE(alwaysShowInDock(defaults));
}
