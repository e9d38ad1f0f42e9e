/*
 * Fixes the navigation sections as tables: their raw names, texts, groups, sidebar order, stepping
 * and search. Two orders matter here: allCases() gives the declaration order, while sidebarOrder()
 * gathers the sections by group. Stepping and search results both follow the sidebar order. Raw
 * names must survive a round trip through fromRawValue(), which gives nothing for an unknown name.
 */
#include "app/NavItem.h"
#include "progression/RigAchievement.h"

#include <gtest/gtest.h>

using kestrova::app::NavItem;

namespace {

QStringList raw(const QList<NavItem>& items) {
    QStringList out;
    for (const NavItem item : items) out.append(item.rawValue());
    return out;
}

} // namespace

TEST(NavItem, DeclaresTwentyOneSectionsWithTheirTables) {
    const QList<NavItem> all = NavItem::allCases();
    EXPECT_EQ(raw(all), (QStringList{"rig", "overview", "advisor", "tracer", "benchmark", "cpu", "cores", "memory",
                                     "network", "aiusage", "streams", "fleet", "drives", "diskio", "storage", "cache",
                                     "uninstall", "startup", "guide", "sensors", "settings"}));
    qsizetype keywords = 0;
    for (const NavItem item : all) {
        EXPECT_EQ(NavItem::fromRawValue(item.rawValue()), item);
        EXPECT_FALSE(item.title().isEmpty());
        EXPECT_FALSE(item.subtitle().isEmpty());
        EXPECT_FALSE(item.symbol().isEmpty());
        EXPECT_FALSE(item.tint().isEmpty());
        EXPECT_FALSE(item.explanation().isEmpty());
        // A keyword must equal its own lower-case form, so a capital letter in the table fails
        // here.
        for (const QString& k : item.keywords()) EXPECT_EQ(k, k.toLower()) << k.toStdString();
        keywords += item.keywords().size();
    }
    // The Mac-only keywords ("mac", "spotlight") have no Linux meaning and are gone.
    EXPECT_EQ(keywords, 226);
    EXPECT_EQ(NavItem(NavItem::rig).title(), "This Computer");
    EXPECT_EQ(NavItem(NavItem::diskio).title(), "Disk I/O");
    EXPECT_EQ(NavItem(NavItem::aiusage).symbol(), "brain");
    EXPECT_EQ(NavItem(NavItem::overview).tint(), "accent");
    EXPECT_EQ(NavItem(NavItem::settings).explanation(), "How Kestrova itself behaves, and which version you are on.");
    // The index counts from zero, so this is the tenth keyword; inserting one before it breaks the
    // check even if the total is updated.
    EXPECT_EQ(NavItem(NavItem::cpu).keywords().at(9), "system monitor");

    // Raw names match by exact case: sections are written in lower case, while groups start with a
    // capital, so "Insight" is found and "insight" is not.
    EXPECT_FALSE(NavItem::fromRawValue("Rig"));
    EXPECT_FALSE(NavItem::fromRawValue(""));
    EXPECT_EQ(NavItem::groupRawValue(NavItem::Group::maintain), "Maintain");
    EXPECT_EQ(NavItem::groupFromRawValue("Insight"), NavItem::Group::insight);
    EXPECT_FALSE(NavItem::groupFromRawValue("insight"));

    const QList<NavItem> tracked = NavItem::trackedSections();
    // All 21 sections except the guide.
    EXPECT_EQ(tracked.size(), 20);
    EXPECT_FALSE(tracked.contains(NavItem(NavItem::guide)));
    // The progression counts the same sections for its "cartographer" achievement.
    EXPECT_EQ(raw(tracked), kestrova::progression::RigAchievement::trackedSections());
}

TEST(NavItem, SidebarGroupsTheCasesAndSteppingWraps) {
    // Differs from the declaration order: "advisor" is declared third but comes tenth here, after
    // "diskio".
    EXPECT_EQ(raw(NavItem::sidebarOrder()),
              (QStringList{"rig", "overview", "cpu", "cores", "memory", "network", "streams", "drives", "diskio",
                           "advisor", "tracer", "benchmark", "aiusage", "fleet", "storage", "cache", "uninstall",
                           "startup", "guide", "sensors", "settings"}));
    EXPECT_EQ(raw(NavItem::items(NavItem::Group::system)), (QStringList{"guide", "sensors", "settings"}));

    struct Step {
        NavItem::Case from;
        int offset;
        NavItem::Case to;
    };
    // The steps from diskio, fleet and advisor would land elsewhere in declaration order. An
    // offset may exceed a full lap of 21: from rig at index 0, -22 is still -1 after adding 21
    // once, and must wrap again to 20, settings.
    const Step steps[] = {
        {NavItem::rig, -1, NavItem::settings},   {NavItem::settings, 1, NavItem::rig},
        {NavItem::diskio, 1, NavItem::advisor},  {NavItem::fleet, 1, NavItem::storage},
        {NavItem::advisor, -1, NavItem::diskio}, {NavItem::memory, 21, NavItem::memory},
        {NavItem::rig, -22, NavItem::settings},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(NavItem(s.from).step(s.offset), NavItem(s.to))
            << NavItem(s.from).rawValue().toStdString() << " by " << s.offset;
    }
}

TEST(NavItem, SearchMatchesAtWordStartsInSidebarOrder) {
    struct Case {
        const char* query;
        QStringList expected;
    };
    // "ore" finds nothing although "cores" contains it, because a match must begin a word. Case,
    // accents and surrounding whitespace in the query make no difference, so "mémory" gives the
    // same sections as "mem" does.
    const Case cases[] = {
        {"mem", {"overview", "memory", "drives", "tracer"}},
        {"ore", {}},
        {"free space", {"advisor", "storage", "cache"}},
        {"I/O", {"diskio"}},
        {"SLOW", {"overview", "cpu", "memory", "advisor", "startup"}},
        {"computer", {"rig", "advisor", "benchmark", "fleet"}},
        {"mémory", {"overview", "memory", "drives", "tracer"}},
        {"  fahrenheit\n", {"sensors"}},
    };
    for (const Case& c : cases) EXPECT_EQ(raw(NavItem::matching(QString::fromUtf8(c.query))), c.expected) << c.query;
    // A query of whitespace alone filters nothing, just like an empty one.
    EXPECT_EQ(NavItem::matching(" \t ").size(), 21);
    EXPECT_EQ(raw(NavItem::matching("")), raw(NavItem::sidebarOrder()));
}

TEST(NavItem, WordStartContainment) {
    // A match counts only where a word begins. In "score core" the hit at index 1 follows a letter
    // and is passed over, and the one at index 6 follows a space and counts. A hyphen also starts
    // a new word.
    EXPECT_FALSE(NavItem::containsAtWordStart("Cores", "ore"));
    EXPECT_TRUE(NavItem::containsAtWordStart("hard-drive", "drive"));
    // A first occurrence inside a word does not end the search.
    EXPECT_TRUE(NavItem::containsAtWordStart("score core", "core"));
    EXPECT_FALSE(NavItem::containsAtWordStart("scorecore", "core"));
    EXPECT_TRUE(NavItem::containsAtWordStart("Crème", "CREME"));
    EXPECT_FALSE(NavItem::containsAtWordStart("abc", "abcd"));
}
