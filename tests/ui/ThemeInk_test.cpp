#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace kestrova::ui;

namespace {

double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ink as drawn: its alpha over the ground.
QColor over(const QColor& ink, const QColor& ground) {
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)), float(ink.greenF() * a + ground.greenF() * (1 - a)),
                            float(ink.blueF() * a + ground.blueF() * (1 - a)));
}

} // namespace

// Every text ink of a scheme reads at 4.5:1 on both grounds of that scheme, and a label on a filled tint
// (white on the blue of a chosen segment) does too.
TEST(ThemeInk, TextInksReadOnTheirGrounds) {
    for (const bool dark : {false, true}) {
        const ThemeColors c = themeColors(dark);
        const struct {
            const char* name;
            QColor ink;
        } inks[] = {{"secondary", c.secondary}, {"tertiary", c.tertiary}, {"blue", c.blueInk},   {"purple", c.purpleInk},
                    {"orange", c.orangeInk},    {"teal", c.tealInk},      {"green", c.greenInk}, {"indigo", c.indigoInk},
                    {"yellow", c.yellowInk},    {"red", c.redInk},        {"pink", c.pinkInk},   {"brown", c.brownInk},
                    {"gray", c.grayInk},        {"cyan", c.cyanInk},      {"mint", c.mintInk}};
        for (const auto& [name, ink] : inks)
            for (const QColor& ground : {c.window, c.secondaryBackground})
                EXPECT_GE(contrast(over(ink, ground), ground), 4.5)
                    << name << " on " << ground.name().toStdString() << (dark ? " (dark)" : " (light)");
        EXPECT_GE(contrast(Qt::white, c.blue), 4.5) << (dark ? "dark" : "light");
    }
}

// A caption on a capsule of its own tint (a status chip, a chosen row) reads too.
TEST(ThemeInk, InksReadOnTheirOwnTint) {
    for (const bool dark : {false, true}) {
        const ThemeColors c = themeColors(dark);
        const std::pair<QColor, QColor> pairs[] = {
            {c.blue, c.blueInk}, {c.purple, c.purpleInk}, {c.orange, c.orangeInk}, {c.teal, c.tealInk},
            {c.green, c.greenInk}, {c.indigo, c.indigoInk}, {c.yellow, c.yellowInk}, {c.red, c.redInk},
            {c.pink, c.pinkInk}, {c.brown, c.brownInk}, {c.gray, c.grayInk}, {c.cyan, c.cyanInk}, {c.mint, c.mintInk}};
        for (const auto& [tint, ink] : pairs) {
            QColor wash = tint;
            wash.setAlphaF(0.2f);
            const QColor capsule = over(wash, c.window);
            EXPECT_GE(contrast(ink, capsule), 4.5) << ink.name().toStdString() << (dark ? " (dark)" : " (light)");
        }
    }
}

// ink() gives a palette tint its text ink, keeps any other colour, and on a ground dark in both schemes
// takes the dark scheme's ink.
TEST(ThemeInk, InkMapsPaletteTintsOnly) {
    Theme& theme = Theme::instance();
    theme.setDark(false);
    const ThemeColors light = themeColors(false), dark = themeColors(true);
    EXPECT_EQ(theme.ink(light.yellow), light.yellowInk);
    EXPECT_EQ(theme.ink(light.blue, true), dark.blueInk);
    EXPECT_EQ(theme.ink(QColor(0x12, 0x34, 0x56)), QColor(0x12, 0x34, 0x56));
    QColor faded = light.green;
    faded.setAlphaF(0.5f);
    EXPECT_NEAR(theme.ink(faded).alphaF(), 0.5, 0.01);
    EXPECT_EQ(theme.ink(faded).rgb(), light.greenInk.rgb());
    theme.setDark(true);
    EXPECT_EQ(theme.ink(dark.red), dark.redInk);
    theme.followDesktop();
}
