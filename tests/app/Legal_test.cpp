/*
 * Pins down how legal text is split into blocks and loaded, and how acceptance is stored and
 * announced. Parsing goes line by line: each non-blank line becomes one numbered block with its
 * marker removed. Acceptance lives in a UserDefaults store, where only the exact text of the
 * current version counts. Accepting writes the version and the date before the service signals the
 * change, so listeners can rely on the store.
 */
#include "app/LegalBlock.h"
#include "app/LegalService.h"
#include "core/UserDefaults.h"

#include "TestEnv.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using kestrova::app::LegalBlock;
using kestrova::app::LegalService;
using kestrova::core::UserDefaults;
using Kind = LegalBlock::Kind;

TEST(LegalBlock, ParsesHeadingsBulletsAndParagraphs) {
    struct Case {
        const char* line;
        Kind kind;
        const char* text;
    };
    // Spaces and tabs are trimmed before the marker is looked for, but a carriage return stays. So
    // "-   " shrinks to "-", lacks the space a bullet needs and is kept as a paragraph.
    const Case cases[] = {
        {"  ## Terms  ", Kind::heading, "Terms"},
        {"-word", Kind::paragraph, "-word"},
        {"-   ", Kind::paragraph, "-"},
        {"- item", Kind::bullet, "item"},
        {"\t- tabbed item\t", Kind::bullet, "tabbed item"},
        {"### Deep", Kind::paragraph, "### Deep"},
        {"#NoSpace", Kind::paragraph, "#NoSpace"},
        {"Line with CR\r", Kind::paragraph, "Line with CR\r"},
    };
    for (const Case& c : cases) {
        const QList<LegalBlock> blocks = LegalBlock::parse(QString::fromUtf8(c.line));
        ASSERT_EQ(blocks.size(), 1) << c.line;
        EXPECT_EQ(blocks[0], (LegalBlock{0, c.kind, QString::fromUtf8(c.text)})) << c.line;
    }
}

TEST(LegalBlock, SkipsBlankLinesAndNumbersBlocksInOrder) {
    EXPECT_TRUE(LegalBlock::parse("\n   \n\t\n").isEmpty());
    // Numbers count blocks, not lines: "- b" is on the sixth line but gets 3. Neighbouring lines
    // such as "first" and "second" are not joined into one paragraph.
    const QList<LegalBlock> blocks = LegalBlock::parse("## A\n\nfirst\nsecond\n\n- b\n");
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0], (LegalBlock{0, Kind::heading, "A"}));
    EXPECT_EQ(blocks[1], (LegalBlock{1, Kind::paragraph, "first"}));
    EXPECT_EQ(blocks[2], (LegalBlock{2, Kind::paragraph, "second"}));
    EXPECT_EQ(blocks[3], (LegalBlock{3, Kind::bullet, "b"}));
}

TEST(LegalBlock, LoadsTheProgramsDocumentsAndRefusesMissingOrInvalidOnes) {
    for (const char* name : {"EULA", "PRIVACY"}) {
        const auto text = LegalBlock::loadDocument(name);
        ASSERT_TRUE(text) << name;
        const QList<LegalBlock> blocks = LegalBlock::parse(*text);
        ASSERT_GT(blocks.size(), 5) << name;
        EXPECT_EQ(blocks[0].kind, Kind::heading);
        // Written only in the line forms the parser knows: no stray Markdown headings or list markers.
        for (const LegalBlock& b : blocks) {
            EXPECT_FALSE(b.text.startsWith('#')) << b.text.toStdString();
            EXPECT_FALSE(b.text.startsWith("* ")) << b.text.toStdString();
        }
    }
    EXPECT_FALSE(LegalBlock::loadDocument("MISSING"));

    const QString folder = kestrova::test::tempRoot() + "/legal-invalid";
    // The bytes ff and fe cannot occur in UTF-8. The readable first line does not save the
    // document: it is refused whole.
    ASSERT_TRUE(kestrova::test::writeFile(folder + "/BAD.md", QByteArray("## Fine\n\xff\xfe broken\n")));
    EXPECT_FALSE(LegalBlock::loadDocument("BAD", folder));
}

TEST(LegalService, AcceptsOnlyTheCurrentVersionText) {
    UserDefaults defaults(kestrova::test::tempRoot() + "/legal-version.json");
    // Near misses: nothing, an older date, the same digits as an integer or a double, a bool, and
    // the right text with a leading space.
    const QVariant stored[] = {QVariant(), QString("2026-11-12"), QVariant::fromValue<qlonglong>(20261113), true,
                               2026.1113, QString(" 2026-11-13")};
    for (const QVariant& value : stored) {
        defaults.setValue(LegalService::versionKey, value);
        EXPECT_FALSE(LegalService::isCurrentVersionAccepted(defaults)) << value.toString().toStdString();
    }
    defaults.setValue(LegalService::versionKey, QString("2026-11-13"));
    EXPECT_TRUE(LegalService::isCurrentVersionAccepted(defaults));
    EXPECT_TRUE(LegalService(defaults).isAccepted());
}

TEST(LegalService, AcceptWritesVersionThenDateThenPublishes) {
    UserDefaults defaults(kestrova::test::tempRoot() + "/legal-accept.json");
    LegalService legal(defaults);
    EXPECT_FALSE(legal.isAccepted());

    // Both signals append to one list, which shows their order across the two objects. They are
    // connected before accept() because they fire during that call.
    QStringList order;
    QObject::connect(&defaults, &UserDefaults::changed, [&](const QString& key) { order.append(key); });
    QObject::connect(&legal, &LegalService::isAcceptedChanged, [&] {
        order.append("published");
        EXPECT_TRUE(LegalService::isCurrentVersionAccepted(defaults));
    });
    legal.accept();
    EXPECT_EQ(order, (QStringList{"legalAcceptedVersion", "legalAcceptedDate", "published"}));
    EXPECT_TRUE(legal.isAccepted());
    EXPECT_TRUE(defaults.contains(LegalService::dateKey));

    // A fresh store over the same file sees the acceptance: it lasts across launches.
    UserDefaults reopened(defaults.filePath());
    // The first store is still alive, so the acceptance must reach the file without waiting for
    // its destructor.
    EXPECT_TRUE(LegalService::isCurrentVersionAccepted(reopened));
}
