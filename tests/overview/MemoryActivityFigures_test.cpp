/*
 * Checks how a memory composition becomes the figures, texts and colours of the memory activity
 * display, and how its model handles hovering. The first two tests call the free functions with
 * fixed numbers, chosen at thresholds and at empty totals. Several texts are compared word for
 * word because they explain what the figures count, so a change to either needs the other looked
 * at too. The last test uses a model with no monitor attached.
 */
#include "overview/MemoryActivityFigures.h"
#include "overview/MemoryActivityModel.h"

#include "QtPrinters.h"
#include "core/Formatters.h"

#include <gtest/gtest.h>

using namespace kestrova::overview;
using kestrova::core::MemoryComposition;

namespace {
constexpr quint64 GiB = quint64(1) << 30;
} // namespace

TEST(MemoryActivityFigures, SixteenGiBExample) {
    // The five parts add up to the 16 GiB total, which makes the sums below easy to follow.
    MemoryComposition c;
    c.appBytes = 6 * GiB;
    c.wiredBytes = 3 * GiB;
    c.compressedBytes = 1 * GiB;
    c.cachedFilesBytes = 4 * GiB;
    c.availableBytes = 2 * GiB;
    c.totalBytes = 16 * GiB;
    const auto f = memoryActivity::figures(c);
    // Without a separate reading, in use is total minus available: 16 - 2 = 14. Spoken for adds
    // app, wired and compressed: 6 + 3 + 1 = 10.
    EXPECT_EQ(f.inUse, 14 * GiB);
    EXPECT_EQ(f.spokenFor, 10 * GiB);
    EXPECT_EQ(f.free, 2 * GiB);
    EXPECT_EQ(f.installed, 16 * GiB);
    // With the sampler's reading, memory in use is total − MemAvailable: cached files are not in use.
    EXPECT_EQ(memoryActivity::figures(c, 11 * GiB).inUse, 11 * GiB);
    // The reading replaces the in-use figure alone; spoken for still comes from the composition.
    EXPECT_EQ(memoryActivity::figures(c, 11 * GiB).spokenFor, 10 * GiB);
    // 3 of 16 GiB is 18.75%, shown with one decimal.
    EXPECT_EQ(memoryActivity::hoveredDetail(c, MemoryCompositionPart::wired),
              kestrova::core::formatMemoryBytes(3 * GiB) + " · 18.8%");
    // An empty composition has a total of zero, so a dash takes the place of a percentage that
    // can't be computed.
    EXPECT_EQ(memoryActivity::hoveredDetail(MemoryComposition{}, MemoryCompositionPart::app),
              kestrova::core::formatMemoryBytes(0) + " · —");
}

TEST(MemoryActivityFigures, PressureTintSwapAndTexts) {
    EXPECT_EQ(memoryActivity::pressureTintName(1), "memoryTint");
    EXPECT_EQ(memoryActivity::pressureTintName(2), "yellow");
    EXPECT_EQ(memoryActivity::pressureTintName(3), "yellow");
    EXPECT_EQ(memoryActivity::pressureTintName(4), "red");
    // No swap at all must give 0, not the result of 0 / 0.
    EXPECT_EQ(memoryActivity::swapFraction(0, 0), 0);
    EXPECT_EQ(memoryActivity::swapFraction(3 * GiB, 2 * GiB), 1); // never beyond full
    EXPECT_EQ(memoryActivity::swapAllocatedText(0), "Linux has allocated no swap");
    // One sample above 1024 is enough to show the line, and 1024 itself doesn't count.
    EXPECT_FALSE(memoryActivity::showsSwapSparkline({0, 1024, 12}));
    EXPECT_TRUE(memoryActivity::showsSwapSparkline({0, 1025}));
    EXPECT_TRUE(memoryActivity::legendTooltip(MemoryCompositionPart::wired).startsWith("Wired — Held by the kernel"));
    for (auto part : allMemoryCompositionParts) EXPECT_FALSE(memoryActivity::explanation(part).contains("macOS"));
    // Memory in use is total − MemAvailable, so neither text may count cached files as in use.
    EXPECT_EQ(memoryActivity::explanation(MemoryCompositionPart::cachedFiles),
              "Recently read files kept in RAM to save reading them again. Not counted as in use: Linux releases "
              "them the moment anything needs it, so Kestrova's figure and System Monitor's both leave them out.");
    EXPECT_EQ(memoryActivity::headlineTooltip(),
              "\"Memory in use\" is the figure System Monitor calls Memory Used; \"Spoken for\" is what apps, the "
              "kernel and compression hold. Neither counts cached files, which Linux releases on demand.");
}

TEST(MemoryActivityModel, HoverAndWidthsThroughTheModel) {
    MemoryActivityModel model;
    model.setBarWidth(300);
    model.enter("wired");
    // Leaving app after wired was entered keeps wired, whichever report came first.
    model.leave("app");
    EXPECT_EQ(model.hovered(), "wired");
    EXPECT_EQ(model.hoveredPart().toMap()["title"].toString(), memoryPartTitle(MemoryCompositionPart::wired));
    model.leave("wired");
    EXPECT_EQ(model.hovered(), "");
    // With nothing hovered the model returns an invalid variant, not an empty map.
    EXPECT_FALSE(model.hoveredPart().isValid());
    const auto parts = model.parts(); // no monitor: nothing measured, nothing drawn
    // The parts are listed even with nothing measured. A bar width of 300 is set, so the zero
    // widths come from the missing data.
    ASSERT_EQ(parts.size(), 5);
    for (const auto& p : parts) EXPECT_EQ(p.toMap()["width"].toDouble(), 0);
}
