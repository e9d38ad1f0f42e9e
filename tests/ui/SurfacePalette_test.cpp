/*
 * Pins the standard palette's greys and opacities, and the panel ink, to fixed numbers.
 */
#include "ui/SurfacePalette.h"

#include <gtest/gtest.h>

using kestrova::ui::SurfacePalette;

TEST(SurfacePalette, StandardDarkColoursInTheirFields) {
    const SurfacePalette& p = SurfacePalette::standard();
    const struct { const char* field; QColor colour; double grey; double alpha; } cases[] = {
        {"text", p.text, 1, 0.96}, {"label", p.label, 1, 0.8}, {"muted", p.muted, 1, 0.66},
        {"dim", p.dim, 1, 0.38},   {"well", p.well, 0.1, 1},   {"edge", p.edge, 1, 0.14},
    };
    for (const auto& c : cases) {
        // QColor keeps its channels as 16-bit integers, so a value such as 0.96 comes back
        // slightly rounded and needs a tolerance.
        EXPECT_NEAR(c.colour.redF(), c.grey, 1e-3) << c.field;
        EXPECT_NEAR(c.colour.blueF(), c.grey, 1e-3) << c.field;
        EXPECT_NEAR(c.colour.alphaF(), c.alpha, 1e-3) << c.field;
    }
    // Equal addresses show that repeated calls return one shared palette, not a fresh copy.
    EXPECT_EQ(&SurfacePalette::standard(), &p);
    const QColor ink = kestrova::ui::surface::panelInk();
    EXPECT_NEAR(ink.redF(), 0.043, 1e-3);
    EXPECT_NEAR(ink.greenF(), 0.047, 1e-3);
    EXPECT_NEAR(ink.blueF(), 0.055, 1e-3);
}
