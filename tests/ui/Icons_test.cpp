/*
 * Makes sure that symbol names lead to a drawing and that the drawings really paint. Names come
 * from a fixed list and from a scan of the source tree, so a view that uses a new symbol fails
 * here until the icon table has it. Each table entry is then painted into a small image and its
 * pixels are counted. The table parser and the interface font's digits are checked as well.
 */
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <set>

using namespace kestrova::ui;

namespace {

// The symbol names the kit's own descriptions and the processor and memory views pass around.
const char* const kKnownSymbols[] = {
    "app.fill", "bolt.fill", "bolt", "leaf.fill", "leaf", "circle.dashed", "lightbulb", "xmark", "cpu",
    "internaldrive", "display", "battery.100percent.bolt", "powerplug", "battery.25percent",
    "battery.50percent", "battery.100percent", "arrow.left.arrow.right", "arrow.down.doc",
    "arrow.up.circle", "arrow.up.circle.fill", "chevron.up", "chart.bar.xaxis", "arrow.clockwise",
    "gauge.with.dots.needle.67percent", "square.grid.3x3.fill", "list.bullet.indent", "memorychip",
    "sparkles"};

// Symbol literals in the views: `symbol: "name"` in QML, `symbol = "name"` or Symbol("name") in C++.
std::set<QString> symbolLiteralsInSources() {
    std::set<QString> names;
    // Captures a name of lower-case letters, digits and dots that directly follows the property or
    // call. A name picked by an expression, such as a conditional, isn't found this way.
    const QRegularExpression literal(QStringLiteral(R"re((?:symbol\s*[:=]\s*|Symbol\(\s*)"([a-z0-9.]+)")re"));
    // The directory is fixed at build time, so the source tree has to be present when the test
    // runs.
    QDirIterator it(QStringLiteral(KESTROVA_SOURCE_DIR "/src"), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"),
                    QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) names.insert(m.next().captured(1));
    }
    return names;
}

// Returns -1 if the icon can't be drawn at all, which keeps that case apart from a drawing that
// leaves the image empty.
int paintedPixels(const IconDrawing& drawing) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and leftovers would be counted as paint.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!paintIcon(painter, drawing, QRectF(0, 0, 32, 32), Qt::red)) return -1;
    // Painting has to be finished before the pixels are read.
    painter.end();
    // A pixel needs both opacity and some red to count, so an icon that ignores the given colour
    // and paints black yields 0.
    int count = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) count += qAlpha(image.pixel(x, y)) > 0 && qRed(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

TEST(Icons, EveryKnownAndUsedSymbolHasADrawing) {
    std::set<QString> names(std::begin(kKnownSymbols), std::end(kKnownSymbols));
    const auto used = symbolLiteralsInSources();
    names.insert(used.begin(), used.end());
    // Uses EXPECT and not ASSERT, so one run lists all the missing names.
    for (const QString& name : names) EXPECT_TRUE(iconFor(name)) << "no drawing for " << name.toStdString();
}

TEST(Icons, EveryDrawingPaintsInItsColour) {
    // With an empty table the loop below would pass without painting anything.
    ASSERT_FALSE(iconTable().isEmpty());
    for (auto it = iconTable().cbegin(); it != iconTable().cend(); ++it)
        EXPECT_GT(paintedPixels(*it), 10) << it.key().toStdString();
    // An unknown shape name must be reported as a failure and not drawn as nothing.
    EXPECT_EQ(paintedPixels({IconDrawing::Kind::shape, QStringLiteral("nothing"), {}}), -1);
}

TEST(Icons, TableParsing) {
    // A row is a name, a tab and a source with a prefix. The comment, the row without a tab and
    // the row with the unknown prefix "other" are dropped without spoiling the rest, which leaves
    // two entries.
    const auto table = parseIconTable("# comment\ncpu\tbi:cpu\nleaf\tshape:leaf\nbroken row\nx\tother:thing\n");
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(QStringLiteral("cpu")).resource, ":/Kestrova/UI/icons/cpu.svg");
    EXPECT_EQ(table.value(QStringLiteral("leaf")).kind, IconDrawing::Kind::shape);
    EXPECT_FALSE(iconFor(QStringLiteral("no.such.symbol")));
}

TEST(Theme, FontDrawsTabularDigitsAtEveryWeight) {
    const QString family = Theme::instance().fontFamily();
    // Each weight is checked on its own, because weights can come from different font files with
    // different digit widths.
    for (int weight : {400, 500, 600, 700, 800})
        EXPECT_TRUE(hasTabularDigits(family, weight)) << family.toStdString() << " " << weight;
    // Qt substitutes another font for an unknown family. The check must answer false here and not
    // judge the substitute.
    EXPECT_FALSE(hasTabularDigits(QStringLiteral("No Such Family"), 400));
}
