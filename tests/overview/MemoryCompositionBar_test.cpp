/*
 * Checks the functions that turn a MemoryComposition into a bar's segment widths, tooltips,
 * summary, hover and opacity, and the one that turns a pressure level into a badge. The tests pass
 * literal values and compare the returned text and numbers, so no model or window is involved. The
 * fixture sets the default locale before its tests run; the badge test at the end does without it
 * and compares fixed words.
 */
#include "overview/MemoryCompositionBar.h"

#include "QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace kestrova::overview;
using kestrova::core::MemoryComposition;
using Part = MemoryCompositionPart;

namespace {

constexpr quint64 GiB = quint64(1) << 30;

class MemoryCompositionBarTest : public ::testing::Test {
protected:
    // The default locale is process-wide and is not restored afterwards. Setting it keeps a
    // decimal comma on the host from changing text such as "50.0%".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

} // namespace

TEST_F(MemoryCompositionBarTest, NoMeasurementDrawsNothing) {
    // A default-constructed composition stands for "not measured": zero width and a dash in place
    // of the share, with no division by its total.
    const MemoryComposition empty;
    for (auto part : allMemoryCompositionParts) {
        EXPECT_EQ(memorySegmentWidth(empty, part, 300), 0.0);
        EXPECT_TRUE(memorySegmentTooltip(empty, part).endsWith(" (—)")) << memorySegmentTooltip(empty, part).toStdString();
    }
    EXPECT_EQ(memoryCompositionSummary(empty), "No measurement yet");
}

TEST_F(MemoryCompositionBarTest, SixteenGibibyteExample) {
    MemoryComposition c;
    // The five parts add up to the 16 GiB total, so app is 8/16 = 50% or 160 of 320 points, and
    // compressed is 1/16 or 20 points.
    c.appBytes = 8 * GiB;
    c.wiredBytes = 2 * GiB;
    c.compressedBytes = 1 * GiB;
    c.cachedFilesBytes = 3 * GiB;
    c.availableBytes = 2 * GiB;
    c.totalBytes = 16 * GiB;
    // Equal amounts keep the bar's order: Wired before Free.
    EXPECT_EQ(memoryCompositionSummary(c), "App Memory 8 GB, Cached Files 3 GB, Wired 2 GB, Free 2 GB, Compressed 1 GB");
    EXPECT_EQ(memorySegmentTooltip(c, Part::app), "App Memory — 8 GB (50.0%)");
    EXPECT_DOUBLE_EQ(memorySegmentWidth(c, Part::app, 320), 160.0);
    EXPECT_DOUBLE_EQ(memorySegmentWidth(c, Part::compressed, 320), 20.0);
}

TEST_F(MemoryCompositionBarTest, TinyPartsVanishAndOversizedOnesFillTheBar) {
    MemoryComposition c;
    c.totalBytes = 1000;
    c.wiredBytes = 1;      // 0.4 points of a 400-point bar
    c.appBytes = 5000;     // more than the total
    EXPECT_EQ(memorySegmentWidth(c, Part::wired, 400), 0.0);
    // The plain proportion would be 5000/1000 × 400 = 2000 points; the width is capped at the
    // bar's own 400.
    EXPECT_EQ(memorySegmentWidth(c, Part::app, 400), 400.0);
    c.wiredBytes = 3;      // 1.2 points: drawn
    EXPECT_DOUBLE_EQ(memorySegmentWidth(c, Part::wired, 400), 1.2);
}

TEST_F(MemoryCompositionBarTest, HoverAndOpacity) {
    // Moving from app straight onto wired: whichever report comes first, wired stays hovered.
    std::optional<Part> hovered = Part::app;
    hovered = Part::wired;                              // enter wired first…
    // A leave clears the hover when the part being left is still the hovered one; here it is
    // wired, so app's leave changes nothing.
    hovered = memoryHoverAfterLeave(hovered, Part::app); // …then the late leave of app
    EXPECT_EQ(hovered, Part::wired);
    hovered = memoryHoverAfterLeave(Part::app, Part::app); // leave first…
    hovered = Part::wired;                                 // …then enter
    EXPECT_EQ(hovered, Part::wired);
    EXPECT_EQ(memoryHoverAfterLeave(Part::wired, Part::wired), std::nullopt);

    EXPECT_EQ(memorySegmentOpacity(Part::free, std::nullopt), 1.0);
    EXPECT_EQ(memorySegmentOpacity(Part::free, Part::free), 1.0);
    // With a part hovered, the others dim to 0.35; with none hovered, nothing dims.
    EXPECT_EQ(memorySegmentOpacity(Part::app, Part::free), 0.35);
}

TEST_F(MemoryCompositionBarTest, PartsTitlesTintsAndRawValues) {
    // Both arrays follow the order of allMemoryCompositionParts, whose size bounds the loop, so a
    // new part needs an entry in each.
    const char* raws[] = {"app", "wired", "compressed", "cachedFiles", "free"};
    const char* titles[] = {"App Memory", "Wired", "Compressed", "Cached Files", "Free"};
    for (std::size_t i = 0; i < allMemoryCompositionParts.size(); ++i) {
        const auto part = allMemoryCompositionParts[i];
        EXPECT_EQ(memoryPartRawValue(part), raws[i]);
        EXPECT_EQ(memoryPartFromRaw(QString::fromLatin1(raws[i])), part);
        EXPECT_EQ(memoryPartTitle(part), titles[i]);
    }
    // The lookup is case-sensitive: "app" is a part, "App" is none.
    EXPECT_EQ(memoryPartFromRaw("App"), std::nullopt);
    EXPECT_EQ(memoryPartTint(Part::cachedFiles), (NamedTint{"blue", 0.45}));
    EXPECT_EQ(memoryPartTint(Part::free), (NamedTint{"primary", 0.14}));
}

TEST(MemoryPressureBadge, WordColourDotAndTooltipByLevel) {
    const QString pressure = QStringLiteral(
        "The system is reporting memory pressure. Quitting a large app or freeing inactive memory will help.");
    const QString normal =
        QStringLiteral("The system reports normal memory pressure — a high \"in use\" figure on its own is not a problem.");
    struct Case {
        qint64 level;
        const char* word;
        const char* colour;
        // Levels between the named steps take the lower word, so 3 is still a warning, and 9
        // counts as critical like 4.
        bool active;
    } cases[] = {{0, "Normal", "green", false},  {1, "Normal", "green", false},  {2, "Warning", "yellow", true},
                 {3, "Warning", "yellow", true}, {4, "Critical", "red", true},   {9, "Critical", "red", true}};
    for (const auto& c : cases) {
        const auto s = memoryPressureBadge(c.level);
        EXPECT_EQ(s.word, c.word) << c.level;
        EXPECT_EQ(s.colorName, c.colour) << c.level;
        EXPECT_EQ(s.dotActive, c.active) << c.level;
        EXPECT_EQ(s.tooltip, c.active ? pressure : normal) << c.level;
    }
}
