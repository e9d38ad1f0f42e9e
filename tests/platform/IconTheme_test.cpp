#include "platform/linux/IconTheme.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using kestrova::platform::linux_::IconTheme;
using kestrova::test::fixture;

namespace {

IconTheme fixtureTheme(const QString& name) {
    return IconTheme(name, {fixture("icon-theme/user/icons"), fixture("icon-theme/system/icons")},
                     {fixture("icon-theme/pixmaps")});
}

} // namespace

// Fancy inherits Base, which inherits Fancy again and hicolor; hicolor has one folder per kind of size.
TEST(IconTheme, FindsTheFileByThemeOrderAndSize) {
    const struct {
        const char* theme;
        const char* name;
        int size;
        const char* want; // under the fixture's icon-theme folder; nullptr for none
    } cases[] = {
        {"Fancy", "viewer", 48, "system/icons/Fancy/48x48/apps/viewer.png"},   // the theme before its parent
        {"Fancy", "shared", 48, "system/icons/Base/48x48/apps/shared.png"},    // a parent before hicolor
        {"Fancy", "editor", 48, "system/icons/hicolor/48x48/apps/editor.png"}, // hicolor at the end
        {"Fancy", "editor", 16, "system/icons/hicolor/16x16/apps/editor.png"},
        {"Fancy", "editor", 17, "system/icons/hicolor/16x16/apps/editor.png"}, // within the threshold
        {"Fancy", "editor", 32, "system/icons/hicolor/scalable/apps/editor.svg"}, // the scalable range
        {"Fancy", "editor", 20, "system/icons/hicolor/16x16/apps/editor.png"}, // nearest: 2 off, svg 4 off
        {"Fancy", "editor", 100, "system/icons/hicolor/48x48/apps/editor.png"}, // nearest: 52 off, svg 60
        {"Fancy", "tiny", 48, "system/icons/hicolor/16x16/apps/tiny.png"},     // the only size there is
        {"Fancy", "userapp", 48, "user/icons/hicolor/48x48/apps/userapp.png"}, // a base without the index
        {"Fancy", "legacy", 48, "pixmaps/legacy.xpm"},                         // outside every theme
        {"Fancy", "editor.png", 48, "system/icons/hicolor/48x48/apps/editor.png"},
        {"NoSuchTheme", "editor", 48, "system/icons/hicolor/48x48/apps/editor.png"},
        {"hicolor", "viewer", 48, nullptr},
        {"Fancy", "nothing", 48, nullptr}, // the Inherits loop ends
        {"Fancy", "../hicolor/48x48/apps/editor", 48, nullptr},
        {"Fancy", "", 48, nullptr},
    };
    for (const auto& c : cases) {
        IconTheme theme = fixtureTheme(c.theme);
        const QString want = c.want ? fixture(QStringLiteral("icon-theme/") + c.want) : QString();
        EXPECT_EQ(theme.find(c.name, c.size).toStdString(), want.toStdString())
            << c.theme << " " << c.name << " at " << c.size;
    }
}
